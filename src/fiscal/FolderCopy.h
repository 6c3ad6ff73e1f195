#pragma once

#include <QString>
#include <QStringList>

namespace pdv {

// Copies the folder `source` with all its sub-folders into `target`
// (created when missing), replacing files of the same name, with Qt's file
// operations: no shell, so a setting's text never becomes a command. The
// files that could not be copied are returned (their source paths); empty
// when all went.
QStringList CopyFolderTree(const QString& source, const QString& target);

} // namespace pdv
