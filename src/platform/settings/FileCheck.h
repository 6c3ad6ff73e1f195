#pragma once

#include <QString>

namespace pdv {

// What is wrong with a file the program needs at start-up, so that its
// message can name the file and say it: missing, a folder, unreadable, or
// (for settings) not an INI file at all.
enum class FileProblem {
    None,
    Missing,
    Folder,
    Unreadable,
    NotIniFile,
};

// A file that must exist and be readable.
FileProblem CheckReadableFile(const QString& path);

// A settings file: as CheckReadableFile, and its text must read as an INI
// file: no NUL or other control bytes than tab, CR, LF and form feed, and,
// when it holds anything but blank and comment lines, at least one
// "[section]" line. (Profile-file reading ignores any line it does not
// understand, so garbage would otherwise read as "no setting".)
FileProblem CheckIniFile(const QString& path);

} // namespace pdv
