/*
 * Looks for one file name through an ordered series of folders, testing only whether the file
 * exists and never opening it. The first hit wins, so the order of months, sub-folders and parents
 * decides which of several copies is returned.
 */
#include "fiscal/KeptNoteFinder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace pdv {

KeptNoteFinder::KeptNoteFinder(QString programFolder)
    : m_emitidas(std::move(programFolder) + QStringLiteral("NFe/Emitidas/"))
{
}

const QStringList& KeptNoteFinder::ArchiveFolders()
{
    static const QStringList folders{QStringLiteral("Autorizadas"), QStringLiteral("Autorizados"),
                                     QStringLiteral("nProt"), QStringLiteral("Desvinculadas"),
                                     QStringLiteral("Backup")};
    return folders;
}

QString KeptNoteFinder::find(const QString& accessKey, const QDate& issued) const
{
    // A key is 44 digits: anything else could climb out of the folders.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{44}$"));
    if (!digits.match(accessKey).hasMatch())
        return {};
    const QString fileName = accessKey + QStringLiteral("-nfe.xml");

    QStringList months;
    if (issued.isValid())
        months << issued.toString(QStringLiteral("yyyyMM"));
    // Digits three to six of a key are its year and month: a key starting 352405 gives "202405".
    months << QStringLiteral("20") + accessKey.mid(2, 4);
    for (const QString& month : months) {
        const QString path = m_emitidas + month + QLatin1Char('/') + fileName;
        if (QFileInfo(path).isFile())
            return path;
    }

    // The empty entry stands for the Emitidas folder itself. Sorting folders directly below it are
    // left out, as they are not months.
    QStringList parents{QString()};
    for (const QString& month : QDir(m_emitidas).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed))
        if (!ArchiveFolders().contains(month))
            parents << month + QLatin1Char('/');
    // The key's month first: that is where the summary filed it.
    const QString keyMonth = months.last() + QLatin1Char('/');
    // The key's month moves to the front only when its folder exists; the other months stay newest
    // first.
    if (parents.removeOne(keyMonth))
        parents.prepend(keyMonth);
    // Sub-folders form the outer loop, so "Backup" is tried only after the other kinds have been
    // searched under every parent.
    for (const QString& folder : ArchiveFolders())
        for (const QString& parent : parents) {
            const QString path = m_emitidas + parent + folder + QLatin1Char('/') + fileName;
            if (QFileInfo(path).isFile())
                return path;
        }
    return {};
}

} // namespace pdv
