#pragma once

#include <QString>
#include <QStringList>

namespace pdv {

// What a rule of the sale screen did and what it has for the cashier: its
// refusals and warnings, in the order the rule met them and in the exact
// words the cashier reads. The rules never show them: the window shows each
// through the Dialogs service, one message box a text, so a rule runs
// without a screen and a test reads what it said.
struct SaleRuleResult {
    bool ok = true;       // the step was done (false: refused or a write failed)
    QStringList messages{}; // to show, in order; may be set whether ok or not

    explicit operator bool() const { return ok; }

    static SaleRuleResult refused(const QString& message) { return {false, {message}}; }

    // Adds what a step run on the way had to say.
    SaleRuleResult& operator<<(const QStringList& more)
    {
        messages << more;
        return *this;
    }
};

} // namespace pdv
