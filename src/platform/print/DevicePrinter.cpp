#include "DevicePrinter.h"

#include <QFile>

namespace pdv {

DevicePrinter::DevicePrinter(QString deviceName) : m_deviceName(std::move(deviceName)) {}

FileStatus DevicePrinter::Write(const QByteArray& bytes) const
{
    if (m_deviceName.trimmed().isEmpty())
        return FileStatus::failure(QStringLiteral("Nenhuma impressora configurada."));
    QFile device(m_deviceName);
    // Unbuffered: a character device takes the bytes as written, and an error
    // shows at the write, not at a later flush.
    if (!device.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return FileStatus::failure(
            QStringLiteral("Não foi possível abrir %1: %2").arg(m_deviceName, device.errorString()));
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return FileStatus::failure(
                QStringLiteral("Não foi possível escrever em %1: %2").arg(m_deviceName, device.errorString()));
        written += n;
    }
    device.close();
    return FileStatus::success();
}

} // namespace pdv
