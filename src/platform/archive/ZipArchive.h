#pragma once

#include "platform/text/FileStatus.h"

#include <QString>
#include <QStringList>

namespace pdv {

// What an archive from outside may expand to. An archive beyond them is
// refused whole, whatever its directory claims: sizes are counted on the
// bytes actually inflated.
struct ZipLimits {
    qint64 maxEntryBytes = 256ll * 1024 * 1024;  // one file
    qint64 maxTotalBytes = 1024ll * 1024 * 1024; // the whole archive
    int maxEntries = 10000;
};

// Zip archives (libzip, deflate).
class ZipArchive {
public:
    // Adds each file under its own file name to the archive at `archive`,
    // which is created when missing; an entry of the same name is replaced.
    // The archive is written whole under a temporary name and renamed when
    // complete, so a failure leaves it as it was.
    static FileStatus add(const QString& archive, const QStringList& files);

    // Extracts every file of `archive` into `folder` (which must exist),
    // keeping the entries' subfolders. Refused whole, with nothing left in
    // the folder from this archive, when the archive is corrupt or cut, an
    // entry's name is absolute, climbs out with "..", or is a link, or the
    // inflated bytes pass `limits`. `extracted` receives the written paths.
    static FileStatus extract(const QString& archive, const QString& folder, const ZipLimits& limits = {},
                              QStringList* extracted = nullptr);
};

} // namespace pdv
