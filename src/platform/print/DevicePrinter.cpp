#include "DevicePrinter.h"

#include "platform/settings/Paths.h"

#include <QDir>
#include <QFile>

namespace pdv {

DevicePrinter::DevicePrinter(QString deviceName) : m_deviceName(std::move(deviceName)) {}

QString DevicePrinter::devicePath() const
{
    // Names written on Windows ("impressoras\\caixa.prn") use "/" here.
    const QString name = QString(m_deviceName.trimmed()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(name))
        return name;
    return QDir(Paths::SystemRoot()).filePath(name);
}

FileStatus DevicePrinter::Write(const QByteArray& bytes) const
{
    if (m_deviceName.trimmed().isEmpty())
        return FileStatus::failure(QStringLiteral("Nenhuma impressora configurada."));
    const QString path = devicePath();
    QFile device(path);
    // Unbuffered: a character device takes the bytes as written, and an error
    // shows at the write, not at a later flush.
    if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FileStatus::failure(
            QStringLiteral("Não foi possível abrir %1: %2").arg(path, device.errorString()));
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return FileStatus::failure(
                QStringLiteral("Não foi possível escrever em %1: %2").arg(path, device.errorString()));
        written += n;
    }
    device.close();
    return FileStatus::success();
}

} // namespace pdv
