#pragma once

#include <QByteArray>
#include <QString>

namespace pdv::EngineText {

// Texts cross the engine's edge in the connection's character set,
// WIN1252: the suite's other programs store and read the same bytes.
QByteArray encode(const QString& text);
QString decode(const QByteArray& bytes);

} // namespace pdv::EngineText
