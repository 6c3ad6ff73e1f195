#pragma once

#include <QString>

#include <optional>

namespace pdv {

// The generation of official schema package a workstation writes and
// validates its notes for. PL_009 (with PL_008 for layout 3.10) knows no
// tax reform group; PL_010 (NT 2025.002-RTC, "XSD para CNPJ Alfa") adds
// IBS/CBS and accepts every note PL_009 did.
enum class NfeSchemaPackage { PL009, PL010 };

// Names, the setting and where each package lives in the program folder.
namespace NfeSchemaPackages {

// "PL_009", "PL_010".
QString name(NfeSchemaPackage package);
// "PL_009" or "PL_010" (case and blanks ignored); nullopt for anything
// else, including an empty text (the caller decides what a missing setting
// means).
std::optional<NfeSchemaPackage> fromName(const QString& text);
// Whether notes for `package` carry the tax reform's groups.
bool carriesTaxReform(NfeSchemaPackage package);

// The generation of the package whose files are in `folder`: PL_010 when it
// holds the reform's basic types (DFeTiposBasicos_v1.00.xsd), PL_009
// otherwise.
NfeSchemaPackage heldIn(const QString& folder);
// The folder name each generation is installed as inside the program
// folder: "Schemas" for PL_009 (as it always was), "Schemas-PL_010" for
// PL_010, so that installing one never removes the other.
QString folderName(NfeSchemaPackage package);
// The folder the validator reads for `package`, `programFolder` ending
// with "/": the package's own folder; for PL_010 not installed there,
// "Schemas" when that holds a PL_010 package (installed by hand before
// the packages had folders of their own).
QString folderIn(const QString& programFolder, NfeSchemaPackage package);

} // namespace NfeSchemaPackages

} // namespace pdv
