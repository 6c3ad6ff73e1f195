#pragma once

#include "platform/text/FileStatus.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace pdv {

// The installation's changes to the program's "sistema.ini": the database
// the program uses, the clock adjustment of a single counter and the demo
// shop's workstation settings. Only keys whose value would change are
// written, so running the installation again leaves the file as it is, and
// every other line of the file stays. No secret ever goes into this file:
// any user of the workstation may read it.
class ProgramIniUpdate {
public:
    explicit ProgramIniUpdate(QString path);

    // "Dir" of "Dados" := `databaseName`. For a file opened by the embedded
    // engine also "AjustarDataHora" of "Sistema" := 0: the counter's own
    // clock is then the database's clock, and setting it from itself would
    // only need rights the cashier does not have.
    void setDatabase(const QString& databaseName, bool embedded);
    // Every key of the INI text `ini`. A key the file already has keeps its
    // value unless `replaceExisting`.
    void mergeSettings(const QByteArray& ini, bool replaceExisting);
    // `key` of `section` := `value` only when the file lacks the key: a
    // value already there, even an empty one, is the workstation's choice.
    void addWhenMissing(const QString& section, const QString& key, const QString& value);

    // `key` of `section` := `value`, whatever the file held: what the
    // installer asked for on the command line.
    void set(const QString& section, const QString& key, const QString& value);

    // Writes the changes, one atomic replacement of the file per section.
    // On failure sections before the failing one stay written.
    FileStatus apply() const;

private:
    struct Change {
        QString section;
        QString key;
        QString value;
        bool replaceExisting;
    };

    QString m_path;
    QList<Change> m_changes;
};

} // namespace pdv
