/*
 * Works out the date range the cashier may pick, builds the texts shown around the opening and
 * writes the opening on the point of sale's row. The range functions are pure: they take today as
 * an argument, so one reading of the clock can serve a whole decision. Only Open changes data, and
 * it does no date checks of its own; the caller makes them first.
 */
#include "CashOpening.h"

#include "platform/db/Dataset.h"
#include "platform/text/DateText.h"

namespace pdv {

// If the text does not parse, the fallback gives the same day, so the comparisons have a valid
// date to work with.
QDate CashOpening::NeverOpenedDate()
{
    // Kept as the text the cashier would type, read with the program's
    // short date format.
    static const QDate date = ParseDate(QStringLiteral("01/01/2009")).value_or(QDate(2009, 1, 1));
    return date;
}

CashOpening::DateLimits CashOpening::PickerLimits(const QString& pointOfSaleMode, const QDateTime& cashDate,
                                                  const QDate& today)
{
    if (pointOfSaleMode != QLatin1String("LOJA"))
        return {};
    // The day itself counts as never opened, though IsInconsistent still accepts it as a choice.
    // With a cash date of 5 March the range is 5 to 15 March, both ends included.
    const bool neverOpened = !cashDate.isValid() || cashDate.date() <= NeverOpenedDate();
    const QDate from = neverOpened ? today : cashDate.date();
    return {true, from, from.addDays(kDaysAhead)};
}

CashOpening::DateLimits CashOpening::LimitsAfterRefusal(const QDate& today)
{
    return {true, NeverOpenedDate(), today.addDays(kDaysAhead)};
}

CashOpening::DateLimits CashOpening::LimitsBeyondWindow(const DateLimits& window, const QDate& today)
{
    // Only the far end moves. For a window of 1 to 11 March and today 20 March, the range becomes
    // 1 to 30 March.
    return {true, window.minimum, today.addDays(kDaysAhead)};
}

QString CashOpening::BeyondWindowMessage(const DateLimits& window)
{
    return QStringLiteral("O caixa está fechado há mais de %1 dias: neste ponto de venda a data do caixa pode ir "
                          "só até %2.\r\rA abertura em data posterior precisa da autorização de um administrador.")
        .arg(kDaysAhead)
        .arg(FormatDate(window.maximum));
}

QString CashOpening::InconsistentDateMessage(const QDate& chosen)
{
    return QStringLiteral("A data do caixa parece inconsistente, por favor verifique.\r\rData do Caixa: ") + FormatDate(chosen);
}

QString CashOpening::ConfirmationQuestion(const QDate& today, const QDate& chosen)
{
    return QStringLiteral("Confirma a abertura do caixa?\r\rData de Venda: ") + FormatDate(today) + QStringLiteral("\r\r")
           + QStringLiteral("Data do Caixa: ") + FormatDate(chosen);
}

bool CashOpening::Open(Dataset& pointOfSale, const QDate& cashDate, Currency openingBalance)
{
    // A row still in edit after a failed post skips edit(), so a second attempt overwrites the
    // three fields and posts again.
    if (pointOfSale.state() == Dataset::State::Browse && !pointOfSale.edit())
        return false;
    pointOfSale.field(QStringLiteral("DT_CAIXA")).setDateTime(cashDate.startOfDay());
    pointOfSale.field(QStringLiteral("VL_SALDO_INICIAL")).setCurrency(openingBalance);
    pointOfSale.field(QStringLiteral("VL_SALDO_FINAL")).setCurrency(openingBalance);
    return pointOfSale.post();
}

} // namespace pdv
