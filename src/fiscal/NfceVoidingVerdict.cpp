/*
 * Sorts the answer to a voiding request into a verdict: the lack of an answer is settled first,
 * then the status code picks the kind, and a readable reason goes with it.
 */
#include "fiscal/NfceVoidingVerdict.h"

namespace pdv {

namespace {

constexpr int kVoided = 102;
// Answers saying the numbers are voided already: the goal is reached.
constexpr int kNoteVoided = 206;
constexpr int kRangeHasVoided = 256;
constexpr int kSameRangePending = 563;

QString describe(const NfeWebServiceResult& answer)
{
    if (!answer.message.isEmpty())
        return answer.message;
    return QStringLiteral("%1 - %2").arg(answer.cStat).arg(answer.xMotivo);
}

} // namespace

NfceVoidingVerdict NfceVoidingVerdict::of(const NfeWebServiceResult& answer)
{
    if (!answer.answered())
        return {Kind::NoAnswer, describe(answer)};
    switch (answer.cStat) {
    case kVoided:
    case kNoteVoided:
    case kRangeHasVoided:
    case kSameRangePending:
        // Unlike the other branches, this reason is built from code and motive even when the
        // answer carries a message.
        return {Kind::Voided, QStringLiteral("%1 - %2").arg(answer.cStat).arg(answer.xMotivo)};
    case kNfeConsumoIndevido:
        return {Kind::Overused, describe(answer)};
    default:
        return {Kind::NotVoided, describe(answer)};
    }
}

} // namespace pdv
