#include "platform/settings/ProgramInfo.h"

namespace pdv {

namespace {

#ifdef PDV_VERSION
constexpr const char* kBuildVersion = PDV_VERSION;
#else
constexpr const char* kBuildVersion = "2.80.0.0";
#endif

QString& programVersion()
{
    static QString version = QString::fromLatin1(kBuildVersion);
    return version;
}

} // namespace

QString ProgramInfo::CompanyName()
{
    return QStringLiteral("TARMELUX");
}

QString ProgramInfo::ProductName()
{
    return QStringLiteral("Orvalis");
}

QString ProgramInfo::FileDescription()
{
    return QStringLiteral("Ponto de Venda");
}

QString ProgramInfo::ModuleFileName()
{
    return QStringLiteral("pdv");
}

QString ProgramInfo::ProgramVersion()
{
    return programVersion();
}

void ProgramInfo::SetProgramVersion(const QString& version)
{
    programVersion() = version;
}

} // namespace pdv
