#pragma once

#include <QString>

namespace pdv {

// The facts a Windows build keeps in the program's version resource. The
// company name also names the workstation settings folder, so it is defined
// here once.
class ProgramInfo {
public:
    // "TARMELUX": the software house; the report field `TX_SISTEMA`, the
    // receipt's software-house line and the workstation settings folder.
    static QString CompanyName();
    // "Orvalis": the suite this program belongs to.
    static QString ProductName();
    // "Ponto de Venda": shown by the splash window.
    static QString FileDescription();
    // File name of the program as built ("pdv"): the report field `TX_MODULO`.
    static QString ModuleFileName();

    // Four numbers separated by points ("2.80.230.0"): the build's version
    // (the project version in CMakeLists.txt) unless a test set another.
    static QString ProgramVersion();
    static void SetProgramVersion(const QString& version);
};

} // namespace pdv
