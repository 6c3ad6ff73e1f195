#include "platform/settings/ProgramInfo.h"

namespace pdv {

namespace {

// The build gives it (the project's version), so the program, its about box
// and the version check never disagree.
#ifndef PDV_VERSION
#error "PDV_VERSION must come from the build"
#endif
constexpr const char* kBuildVersion = PDV_VERSION;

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
