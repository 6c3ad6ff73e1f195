#pragma once

#include "platform/text/FileStatus.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace pdv {

// Replaces a whole file so that a reader, a crash or a power cut sees either
// the old content or the new one, never a half-written file: the content goes
// to a new temporary file beside the target, is flushed to disk, and the
// temporary file is renamed over the target. The target's folder is created
// when missing.
class AtomicFileWriter {
public:
    // Permissions of a settings file nobody needs to keep private.
    static constexpr QFileDevice::Permissions kSharedPermissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // Owner read/write only: for files that hold secrets.
    static constexpr QFileDevice::Permissions kOwnerOnlyPermissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner;

    // Writes `content` to `path`. The temporary file is created with
    // `permissions` (narrowed by the process umask) before a single byte is
    // written, so a private file is never readable by others, not even for a
    // moment. On failure the target is left as it was and the temporary file
    // is removed.
    static FileStatus write(const QString& path, const QByteArray& content,
                                QFileDevice::Permissions permissions);
};

} // namespace pdv
