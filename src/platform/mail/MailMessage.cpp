#include "MailMessage.h"

#include <QFile>
#include <QFileInfo>

namespace pdv {

bool MailAddress::isValid(const QString& address)
{
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1)
        return false;
    for (const QChar c : address) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7F || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c == QLatin1Char(',') || c == QLatin1Char(';') || c.isSpace())
            return false;
    }
    return true;
}

bool MailMessage::attachFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    attachments.push_back({info.fileName(), file.readAll(), {}});
    return true;
}

QStringList MailMessage::recipients() const
{
    QStringList all;
    for (const auto* list : {&to, &cc})
        for (const MailAddress& mailbox : *list)
            all << mailbox.address;
    return all;
}

} // namespace pdv
