#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace pdv::test {

class LocalSefazServer;

// How the authority treats what it receives, as one switch for a whole run
// of the program pdv-sefaz-local (training, demonstrations, manual tests):
//   "autorizar"             judge every note by the rules (the default);
//   "rejeitar:CODE[:TEXT]"  every note of a lot gets this outcome
//                           (e.g. "rejeitar:539");
//   "atrasar:MS"            every answer leaves MS milliseconds late;
//   "perder-resposta"       every lot is received and judged, and the
//                           answer to its sending is cut off on the way,
//                           so the sender must ask what became of it.
struct SefazBehaviour {
    enum class Kind { Authorise, Reject, AnswerLate, DropAnswer };
    Kind kind = Kind::Authorise;
    int cStat = 0;
    QString xMotivo;
    std::chrono::milliseconds delay{0};

    // nullopt, with `error` saying why, for a text that is none of the above.
    static std::optional<SefazBehaviour> parse(const QString& text, QString* error);
    void applyTo(LocalSefazServer& server) const;
    QString description() const;
};

} // namespace pdv::test
