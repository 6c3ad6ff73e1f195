#include "platform/nfe/NfeSchemaPackage.h"

#include <QDir>
#include <QFileInfo>

namespace pdv::NfeSchemaPackages {

QString name(NfeSchemaPackage package)
{
    return package == NfeSchemaPackage::PL010 ? QStringLiteral("PL_010") : QStringLiteral("PL_009");
}

std::optional<NfeSchemaPackage> fromName(const QString& text)
{
    const QString wanted = text.trimmed().toUpper();
    for (const NfeSchemaPackage package : {NfeSchemaPackage::PL009, NfeSchemaPackage::PL010}) {
        if (wanted == name(package))
            return package;
    }
    return std::nullopt;
}

bool carriesTaxReform(NfeSchemaPackage package)
{
    return package == NfeSchemaPackage::PL010;
}

NfeSchemaPackage heldIn(const QString& folder)
{
    return QFileInfo(QDir(folder).filePath(QStringLiteral("DFeTiposBasicos_v1.00.xsd"))).isFile()
        ? NfeSchemaPackage::PL010
        : NfeSchemaPackage::PL009;
}

QString folderName(NfeSchemaPackage package)
{
    return package == NfeSchemaPackage::PL010 ? QStringLiteral("Schemas-PL_010") : QStringLiteral("Schemas");
}

QString folderIn(const QString& programFolder, NfeSchemaPackage package)
{
    const QString own = programFolder + folderName(package);
    if (QFileInfo(own).isDir() || package == NfeSchemaPackage::PL009)
        return own;
    const QString shared = programFolder + folderName(NfeSchemaPackage::PL009);
    return QFileInfo(shared).isDir() && heldIn(shared) == NfeSchemaPackage::PL010 ? shared : own;
}

} // namespace pdv::NfeSchemaPackages
