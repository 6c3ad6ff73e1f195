#include "platform/settings/Paths.h"

#include "platform/settings/ProgramInfo.h"

#include <QCoreApplication>
#include <QDir>

namespace pdv {

namespace {

QString& exeDirOverride()
{
    static QString folder;
    return folder;
}

QString withTrailingSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString companyFolder()
{
    return Paths::SystemRoot() + QLatin1Char('/') + ProgramInfo::CompanyName();
}

} // namespace

QString Paths::ExeDir()
{
    if (!exeDirOverride().isEmpty())
        return exeDirOverride();
    if (QCoreApplication::instance())
        return withTrailingSlash(QCoreApplication::applicationDirPath());
    return withTrailingSlash(QDir::currentPath());
}

void Paths::SetExeDir(const QString& folder)
{
    exeDirOverride() = folder.isEmpty() ? QString() : withTrailingSlash(QDir::fromNativeSeparators(folder));
}

QString Paths::SystemRoot()
{
    QString root = QDir::fromNativeSeparators(qEnvironmentVariable("PDV_SYSTEM_ROOT"));
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root.isEmpty() ? QStringLiteral("/etc") : root;
}

QString Paths::ProgramIniPath()
{
    return ExeDir() + QStringLiteral("sistema.ini");
}

QString Paths::WorkstationIniPath()
{
    return companyFolder() + QStringLiteral("/sistema.ini");
}

QString Paths::SuiteIniPath()
{
    return SystemRoot() + QStringLiteral("/orvalis.ini");
}

QString Paths::InstallationSettingsPath()
{
    return companyFolder() + QStringLiteral("/instalacao.ini");
}

} // namespace pdv
