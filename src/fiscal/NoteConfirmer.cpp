/*
 * Asks the authority about a kept note and turns the status code into a situation handed to a
 * callback. confirm starts attempt number 1, and attempt calls itself through a timer while no
 * answer comes and tries are left. m_throttled is shared by the calls on one object: a 656 sets it
 * and nothing clears it, so a new pass needs a new NoteConfirmer.
 */
#include "fiscal/NoteConfirmer.h"

#include "fiscal/NfceService.h"

#include <QLoggingCategory>
#include <QTimer>

namespace pdv {

namespace {
Q_LOGGING_CATEGORY(lcNoteConfirmer, "pdv.fiscal.confirm")
constexpr int ConsumoIndevido = 656;
} // namespace

NoteSituation NoteSituationOf(const NfeWebServiceResult& answer)
{
    if (!answer.answered())
        return NoteSituation::Unanswered;
    switch (answer.cStat) {
    case 100:
    case 150:
        return NoteSituation::Authorised;
    case 101:
    case 135:
    case 151:
    case 155:
        return NoteSituation::Cancelled;
    case ConsumoIndevido:
        return NoteSituation::Throttled;
    default:
        return NoteSituation::NotAuthorised;
    }
}

NoteConfirmer::NoteConfirmer(NfceService& service, int attempts, std::chrono::milliseconds pause, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_attempts(qMax(1, attempts))
    , m_pause(pause)
{
}

void NoteConfirmer::confirm(const QString& accessKey, Done done)
{
    // No query is sent here, so the confirmation carries attempts 0 and a default answer. The zero
    // timer holds done back until the event loop runs, after confirm has returned.
    if (m_throttled) {
        NoteConfirmation confirmation;
        confirmation.situation = NoteSituation::Throttled;
        QTimer::singleShot(0, this, [done = std::move(done), confirmation] { done(confirmation); });
        return;
    }
    attempt(accessKey, 1, std::move(done));
}

void NoteConfirmer::attempt(const QString& accessKey, int attempt, Done done)
{
    m_service.startConsultation(accessKey, this, [this, accessKey, attempt, done](const NfeWebServiceResult& answer) {
        NoteConfirmation confirmation;
        confirmation.answer = answer;
        confirmation.attempts = attempt;
        confirmation.situation = NoteSituationOf(answer);
        if (confirmation.situation == NoteSituation::Throttled) {
            qCWarning(lcNoteConfirmer) << "authority answered 656 for" << accessKey << ": no more queries this pass";
            m_throttled = true;
        }
        // With 3 attempts, failures 1 and 2 each schedule another try, and failure 3 reaches done
        // as Unanswered with attempts 3.
        if (confirmation.situation == NoteSituation::Unanswered && attempt < m_attempts) {
            qCInfo(lcNoteConfirmer).noquote() << "consultation of" << accessKey << "failed, attempt" << attempt
                                              << "of" << m_attempts << ":" << answer.detail;
            // this-> is required, as the int parameter hides the method of the same name.
            QTimer::singleShot(m_pause, this, [this, accessKey, attempt, done] { this->attempt(accessKey, attempt + 1, done); });
            return;
        }
        done(confirmation);
    });
}

} // namespace pdv
