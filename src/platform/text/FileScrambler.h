#pragma once

#include "platform/text/FileStatus.h"
#include "platform/text/ScramblerParameters.h"

#include <QByteArray>
#include <QString>

namespace pdv {

// The scrambler's running key at one point of a stream. The key advances
// with the scrambled bytes only, so a file that only grows can be continued
// from the key at its end without scrambling its whole text again: the
// result is byte for byte what scrambling the whole text gives.
class ScramblerKey {
public:
    ScramblerKey() = default;
    explicit ScramblerKey(ScramblerParameters parameters);

    QByteArray scramble(const QByteArray& plain);
    QByteArray unscramble(const QByteArray& scrambled);

private:
    enum class Direction { Scramble, Unscramble };
    QByteArray transform(const QByteArray& input, Direction direction);

    ScramblerParameters m_parameters;
    quint16 m_key = 0;
};

// The byte-wise stream scrambler of the action log, the cash-closing file
// and the exchange files: each byte is XORed with the high byte of a 16-bit
// running key, and the key then advances with the scrambled byte c:
// key := (A - (key + c) * B) mod 65536, the same in both directions.
//
// It hides the files from a casual look; it is not encryption and must not
// be taken for it.
class FileScrambler {
public:
    explicit FileScrambler(ScramblerParameters parameters = ScramblerParameters::defaults());

    const ScramblerParameters& parameters() const { return m_parameters; }

    QByteArray scramble(const QByteArray& plain) const;
    QByteArray unscramble(const QByteArray& scrambled) const;

    // Reads the whole source, writes the result to the destination, which may
    // be the source itself. The destination is written under a temporary
    // name and renamed when complete: on failure (missing or unreadable
    // source, destination folder missing or not writable) the destination
    // is as it was before and the message says which file failed and why.
    FileStatus scrambleFile(const QString& source, const QString& destination) const;
    FileStatus unscrambleFile(const QString& source, const QString& destination) const;

private:
    enum class Direction { Scramble, Unscramble };
    FileStatus transformFile(const QString& source, const QString& destination, Direction direction) const;

    ScramblerParameters m_parameters;
};

} // namespace pdv
