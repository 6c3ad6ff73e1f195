#pragma once

#include "platform/nfe/NfeWebServiceResult.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

namespace pdv {

class NfceService;

// What the authority says of a kept note, read from the consultation's
// status code and never from its text: a cancelled note's answer still
// carries the authorisation's "Autorizado o uso" inside its protocol.
enum class NoteSituation {
    Authorised,    // 100, 150
    Cancelled,     // 101, 135, 151, 155
    NotAuthorised, // any other answer (unknown key 217, denied, rejected...)
    Unanswered,    // no answer after every attempt
    Throttled,     // 656: the authority blocks further queries for a while
};

// The situation a consultation's answer gives.
NoteSituation NoteSituationOf(const NfeWebServiceResult& answer);

// The outcome of confirming one note.
struct NoteConfirmation {
    NoteSituation situation = NoteSituation::Unanswered;
    NfeWebServiceResult answer;  // the last answer (or failure)
    int attempts = 0;
};

// Confirms kept notes without protocol by consulting the authority through
// the NFC-e service, one note at a time. A consultation that brings back no
// answer is tried again after a pause, up to `attempts` times. A 656 answer
// ("consumo indevido") ends the trying for this note and for every note
// asked afterwards: further queries only prolong the authority's block.
class NoteConfirmer : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const NoteConfirmation&)>;

    explicit NoteConfirmer(NfceService& service, int attempts = 3,
                           std::chrono::milliseconds pause = std::chrono::seconds(2), QObject* parent = nullptr);

    // Asks about `accessKey`; `done` is called later on this thread, never
    // before this returns, and not at all once this object is gone.
    void confirm(const QString& accessKey, Done done);

    bool throttled() const { return m_throttled; }

private:
    void attempt(const QString& accessKey, int attempt, Done done);

    NfceService& m_service;
    int m_attempts;
    std::chrono::milliseconds m_pause;
    bool m_throttled = false;
};

} // namespace pdv
