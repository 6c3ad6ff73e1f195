#pragma once

#include "platform/text/Currency.h"

#include <QLineEdit>

namespace pdv {

// A money box: the amount right-aligned as "0,00", a typed "." taken as
// the decimal comma, as the cashier's numeric keypad sends it. A text that
// is not a number reads as zero, as a currency box that refuses it would
// leave it.
class CurrencyEdit final : public QLineEdit {
    Q_OBJECT

public:
    explicit CurrencyEdit(QWidget* parent = nullptr);

    Currency value() const;
    // Shows `amount` with two decimals.
    void setValue(Currency amount);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace pdv
