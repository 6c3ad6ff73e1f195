#include "ConnectionOptions.h"

namespace pdv {

bool ConnectionOptions::isRemote() const
{
    // "host:path" and "host/port:path" name a server; a one-letter prefix is
    // a Windows drive ("C:\dados\loja.gdb"), not a host.
    const qsizetype colon = databaseName.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const QString prefix = databaseName.left(colon);
    if (prefix.size() == 1 && prefix.at(0).isLetter())
        return false;
    return !prefix.contains(QLatin1Char('\\')) && !prefix.startsWith(QLatin1Char('/'));
}

} // namespace pdv
