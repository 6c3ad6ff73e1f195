#pragma once

#include "platform/text/Currency.h"

#include <QLineEdit>

namespace pdv {

// A money box: the amount right-aligned as "0,00", a typed "." taken as
// the decimal comma, as the cashier's numeric keypad sends it. It takes
// only what can become an amount (digits, the separators, a leading minus):
// anything else typed or pasted is refused with RefusalMessage and the box
// keeps its text. A text set by the program that is not a number reads as
// zero.
class CurrencyEdit final : public QLineEdit {
    Q_OBJECT

public:
    explicit CurrencyEdit(QWidget* parent = nullptr);

    Currency value() const;
    // Shows `amount` with two decimals.
    void setValue(Currency amount);

    static QString RefusalMessage();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_refusalPending = false;
};

} // namespace pdv
