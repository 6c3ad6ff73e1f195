/*
 * Works through a queue of numbers with one request in flight at a time. sendNext asks for the
 * number at the head, onAnswer judges the reply, and a timer leads back to sendNext until the
 * queue is empty or the pass gives up through finish. The head stays queued until it has a
 * verdict, which is what makes a retry ask for the same number.
 */
#include "fiscal/NfceVoidingPass.h"

#include "fiscal/NfceNumberVoiding.h"
#include "fiscal/NfceService.h"
#include "fiscal/NfceVoidingVerdict.h"

#include <QLoggingCategory>
#include <QTimer>

namespace pdv {

Q_LOGGING_CATEGORY(lcVoidingPass, "pdv.fiscal.voiding")

NfceVoidingPass::NfceVoidingPass(DataModules& modules, NfceService& service, QObject* parent)
    : QObject(parent)
    , m_modules(modules)
    , m_service(service)
{
}

bool NfceVoidingPass::start(const QList<int>& numbers)
{
    if (m_running)
        return false;
    m_running = true;
    m_numbers = numbers;
    m_attempt = 0;
    // The zero timer defers even an empty list to the event loop, so finished() cannot fire inside
    // start.
    QTimer::singleShot(0, this, &NfceVoidingPass::sendNext);
    return true;
}

void NfceVoidingPass::sendNext()
{
    if (m_numbers.isEmpty()) {
        finish({});
        return;
    }
    ++m_attempt;
    const int number = m_numbers.first();
    const NfceNumberVoiding voiding(m_modules, m_service.settings());
    m_service.startSignedRequest(
        voiding.request(number, number, NfceNumberVoiding::HoleJustification, NfceNumberVoiding::NormalSeries),
        NfeService::Inutilizacao, this, [this](const NfeWebServiceResult& answer) { onAnswer(answer); });
}

void NfceVoidingPass::onAnswer(const NfeWebServiceResult& answer)
{
    emit answered(answer.answerXml.isEmpty() ? answer.message : QString::fromUtf8(answer.answerXml));
    const int number = m_numbers.first();
    const NfceVoidingVerdict verdict = NfceVoidingVerdict::of(answer);
    switch (verdict.kind) {
    case NfceVoidingVerdict::Kind::Overused:
        qCWarning(lcVoidingPass).noquote() << "authority refuses further requests:" << verdict.reason;
        finish(verdict.reason);
        return;
    case NfceVoidingVerdict::Kind::NoAnswer:
        qCWarning(lcVoidingPass).noquote() << "number" << number << "attempt" << m_attempt << "without answer:"
                                           << answer.detail;
        // With 3 attempts, the first and second failures each schedule a retry and the third ends
        // the pass.
        if (m_attempt >= pacing.attempts) {
            finish(verdict.reason);
            return;
        }
        QTimer::singleShot(pacing.beforeRetry, this, &NfceVoidingPass::sendNext);
        return;
    case NfceVoidingVerdict::Kind::Voided:
    case NfceVoidingVerdict::Kind::NotVoided:
        break;
    }
    // Voided or refused, the number is settled: it leaves the queue and the next one gets a fresh
    // count of attempts.
    m_numbers.removeFirst();
    m_attempt = 0;
    emit numberDone(number, verdict.kind == NfceVoidingVerdict::Kind::Voided, verdict.reason);
    // Also runs after the last number; sendNext then finds the queue empty and reports success.
    QTimer::singleShot(pacing.betweenNumbers, this, &NfceVoidingPass::sendNext);
}

void NfceVoidingPass::finish(const QString& error)
{
    // Cleared before the signal, so a directly connected slot can call start again.
    m_running = false;
    emit finished(error);
}

} // namespace pdv
