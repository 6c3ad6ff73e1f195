/*
 * Turns the one-line text that chooses how the local authority behaves into a value, and that
 * value into a standing reply on the server. parse reads the text and checks its argument, applyTo
 * hands the result to the server, and description puts it in words. An object from parse holds
 * only the fields its kind uses; the others keep their defaults.
 */
#include "sefaz/SefazBehaviour.h"

#include "sefaz/LocalSefazServer.h"

namespace pdv::test {

namespace {

// Rejection codes of the national standard are three digits from 201 on
// (100-199 are the outcomes of success and of processing).
bool isRejectionCode(int code)
{
    return code >= 201 && code <= 999;
}

} // namespace

// `error` is written only when nullopt is returned, and it must point to a string because it is
// dereferenced unchecked.
std::optional<SefazBehaviour> SefazBehaviour::parse(const QString& text, QString* error)
{
    const QString name = text.section(QLatin1Char(':'), 0, 0).trimmed();
    const QString argument = text.section(QLatin1Char(':'), 1, 1).trimmed();
    SefazBehaviour behaviour;
    // An argument here is not ignored: "autorizar:1" falls through to the unknown behaviour error.
    if (name == QLatin1String("autorizar") && argument.isEmpty())
        return behaviour;
    if (name == QLatin1String("perder-resposta") && argument.isEmpty()) {
        behaviour.kind = Kind::DropAnswer;
        return behaviour;
    }
    bool number = false;
    if (name == QLatin1String("rejeitar")) {
        behaviour.kind = Kind::Reject;
        behaviour.cStat = argument.toInt(&number);
        // Takes everything after the second colon, so the text may itself hold colons:
        // "rejeitar:539:a:b" gives "a:b".
        behaviour.xMotivo = text.section(QLatin1Char(':'), 2).trimmed();
        if (behaviour.xMotivo.isEmpty())
            behaviour.xMotivo = QStringLiteral("Rejeicao: codigo %1 escolhido no servidor local").arg(behaviour.cStat);
        if (number && isRejectionCode(behaviour.cStat))
            return behaviour;
        *error = QStringLiteral("rejeitar needs a rejection code from 201 to 999: %1").arg(text);
        return std::nullopt;
    }
    if (name == QLatin1String("atrasar")) {
        behaviour.kind = Kind::AnswerLate;
        const int milliseconds = argument.toInt(&number);
        // toInt gives 0 when it fails, so `number` tells a bad text from a number; the upper limit
        // is ten minutes.
        if (number && milliseconds > 0 && milliseconds <= 600000) {
            behaviour.delay = std::chrono::milliseconds(milliseconds);
            return behaviour;
        }
        *error = QStringLiteral("atrasar needs milliseconds from 1 to 600000: %1").arg(text);
        return std::nullopt;
    }
    *error = QStringLiteral("unknown behaviour %1 (autorizar, rejeitar:CODE[:TEXT], atrasar:MS, "
                            "perder-resposta)")
                 .arg(text);
    return std::nullopt;
}

// Authorise sets nothing, so a standing reply already on the server stays. Reject and DropAnswer
// are tied to the sending of lots, while AnswerLate names no service because it delays every
// answer.
void SefazBehaviour::applyTo(LocalSefazServer& server) const
{
    switch (kind) {
    case Kind::Authorise:
        break;
    case Kind::Reject:
        server.setStandingReply(NfeService::Autorizacao, SefazReply::reject(cStat, xMotivo));
        break;
    case Kind::AnswerLate:
        server.setStandingReply(std::nullopt, SefazReply::delayed(delay));
        break;
    case Kind::DropAnswer:
        server.setStandingReply(NfeService::Autorizacao, SefazReply::answerLost());
        break;
    }
}

QString SefazBehaviour::description() const
{
    switch (kind) {
    case Kind::Authorise:
        return QStringLiteral("notes judged by the rules");
    case Kind::Reject:
        return QStringLiteral("every note rejected with %1 %2").arg(cStat).arg(xMotivo);
    case Kind::AnswerLate:
        return QStringLiteral("every answer %1 ms late").arg(delay.count());
    case Kind::DropAnswer:
        return QStringLiteral("the answer to every lot lost after it was judged");
    }
    return {};
}

} // namespace pdv::test
