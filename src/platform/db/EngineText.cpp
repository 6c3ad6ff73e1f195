#include "EngineText.h"

#include "platform/text/Win1252.h"

namespace pdv::EngineText {

QByteArray encode(const QString& text)
{
    return Win1252::encode(text);
}

QString decode(const QByteArray& bytes)
{
    return Win1252::decode(bytes);
}

} // namespace pdv::EngineText
