#pragma once

#include "SetupStatus.h"

#include <QString>
#include <QStringList>

namespace pdv {

// A published NF-e schema package (a folder, or a ".zip" as the authorities
// publish it) installed as the program's folder of its generation
// (NfeSchemaPackages::folderName): "Schemas" for PL_009 and older,
// "Schemas-PL_010" for PL_010.
//
// The package's ".xsd" files are taken from its top level, or from its one
// folder when everything sits in one (as "PL_009_V4/..." in a zip). A zip
// entry that leaves the package ("..", an absolute name), one too large for
// a schema, or a package in which no layout's schemas can be read is
// refused, and nothing is changed. Otherwise the files are written beside
// "Schemas", read back with the validator and then put in its place in
// one rename; the package found there before is removed.
class SchemaPackage {
public:
    explicit SchemaPackage(QString source);

    // Installs into `programFolder` + the generation's folder (the folder
    // ends with "/").
    SetupStatus installInto(const QString& programFolder);
    // The layouts ("3.10", "4.00") the installed folder validates.
    const QStringList& layouts() const { return m_layouts; }
    // The folder the package went to.
    const QString& folder() const { return m_folder; }

    // The layouts whose schemas `folder` holds and the validator can read.
    static QStringList layoutsValidatedBy(const QString& folder);

private:
    SetupStatus copyFolder(const QString& target) const;
    SetupStatus extractZip(const QString& target) const;

    QString m_source;
    QStringList m_layouts;
    QString m_folder;
};

} // namespace pdv
