#pragma once

#include "platform/text/FileStatus.h"

#include <QString>

namespace pdv {

// Copies the whole file as bytes; the target is created or replaced. The
// target is written under a temporary name and renamed when complete, so a
// failure (missing source, full disk, unwritable folder) leaves any earlier
// target as it was and never a partial copy.
FileStatus CopyWholeFile(const QString& source, const QString& target);

// Deletes every file of the folder and, recursively, every subfolder, then
// the folder itself. Symbolic links are removed, never followed. It goes on
// past a file it cannot remove and then returns false; a folder that does
// not exist is not an error (true).
bool DeleteFolder(const QString& path);

// Copies a file or a whole folder tree, replacing existing files without
// asking; true when everything was copied.
// - A file: copied to `target`; when `target` is an existing folder, into it
//   under its own name (as the desktop's copy does).
// - A folder: its files and subfolders are copied into `target`, which is
//   created when missing; files already there and not in the source stay.
// Callers with a window show their own progress; this only copies.
bool ShellCopyFiles(const QString& source, const QString& target);

} // namespace pdv
