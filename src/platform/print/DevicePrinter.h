#pragma once

#include "platform/text/FileStatus.h"

#include <QByteArray>
#include <QString>

namespace pdv {

// A printer reached through its device name taken as a file name: a slip
// printer's device ("/dev/usb/lp0"), a port name or any file, as the shop's
// receipt printer is configured. A relative name ("LPT1", "cupom.prn") is a
// file under the system root (Paths::SystemRoot), never in whatever folder
// the program was started from. The bytes go out exactly as given: text already
// encoded, control codes included.
//
// Each Write opens the device, writes everything and closes it, so that
// another program may use the printer between two receipts.
class DevicePrinter {
public:
    explicit DevicePrinter(QString deviceName);

    const QString& deviceName() const { return m_deviceName; }
    // Where the bytes go: the name itself when absolute, else under the
    // system root.
    QString devicePath() const;

    // Writes `bytes` to the device. A failure (no such device, no access, a
    // short write) comes back with a Portuguese message naming the device;
    // what reached the device before the failure is unknown. A file that
    // already exists is overwritten, as a port would take the bytes.
    FileStatus Write(const QByteArray& bytes) const;

private:
    QString m_deviceName;
};

} // namespace pdv
