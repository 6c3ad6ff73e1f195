#include "platform/nfe/NfeStateTimeZone.h"

#include <QHash>

namespace pdv {

namespace {

const QHash<QString, QByteArray>& zones()
{
    static const QHash<QString, QByteArray> table = {
        {QStringLiteral("AC"), "America/Rio_Branco"},  {QStringLiteral("AL"), "America/Maceio"},
        {QStringLiteral("AM"), "America/Manaus"},      {QStringLiteral("AP"), "America/Belem"},
        {QStringLiteral("BA"), "America/Bahia"},       {QStringLiteral("CE"), "America/Fortaleza"},
        {QStringLiteral("DF"), "America/Sao_Paulo"},   {QStringLiteral("ES"), "America/Sao_Paulo"},
        {QStringLiteral("GO"), "America/Sao_Paulo"},   {QStringLiteral("MA"), "America/Fortaleza"},
        {QStringLiteral("MG"), "America/Sao_Paulo"},   {QStringLiteral("MS"), "America/Campo_Grande"},
        {QStringLiteral("MT"), "America/Cuiaba"},      {QStringLiteral("PA"), "America/Belem"},
        {QStringLiteral("PB"), "America/Fortaleza"},   {QStringLiteral("PE"), "America/Recife"},
        {QStringLiteral("PI"), "America/Fortaleza"},   {QStringLiteral("PR"), "America/Sao_Paulo"},
        {QStringLiteral("RJ"), "America/Sao_Paulo"},   {QStringLiteral("RN"), "America/Fortaleza"},
        {QStringLiteral("RO"), "America/Porto_Velho"}, {QStringLiteral("RR"), "America/Boa_Vista"},
        {QStringLiteral("RS"), "America/Sao_Paulo"},   {QStringLiteral("SC"), "America/Sao_Paulo"},
        {QStringLiteral("SE"), "America/Maceio"},      {QStringLiteral("SP"), "America/Sao_Paulo"},
        {QStringLiteral("TO"), "America/Araguaina"},
    };
    return table;
}

} // namespace

std::optional<QTimeZone> NfeStateTimeZone::of(const QString& uf)
{
    const auto zone = zones().constFind(uf.trimmed().toUpper());
    if (zone == zones().cend())
        return std::nullopt;
    QTimeZone timeZone(*zone);
    if (!timeZone.isValid())
        return std::nullopt;
    return timeZone;
}

QDateTime NfeStateTimeZone::inState(const QDateTime& moment, const QString& uf)
{
    const QDateTime whole = moment.addMSecs(-moment.time().msec());
    const std::optional<QTimeZone> zone = of(uf);
    const QDateTime local = zone ? whole.toTimeZone(*zone) : whole;
    return local.toOffsetFromUtc(local.offsetFromUtc());
}

} // namespace pdv
