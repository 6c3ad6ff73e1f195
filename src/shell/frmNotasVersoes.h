#pragma once

#include "widgets/mstMaster.h"

class QPlainTextEdit;

namespace pdv {

// "Notas das Versões": what this version of the program does and what it
// does not do yet, in a read-only text that scrolls vertically.
class frmNotasVersoes final : public mstMaster {
    Q_OBJECT

public:
    explicit frmNotasVersoes(dtmSistema& sistema, QWidget* parent = nullptr);
    ~frmNotasVersoes() override;

    QPlainTextEdit* memNotas() const { return m_notes; }

    // The notes of `version` (the program's version).
    static QString ReleaseNotes(const QString& version);

private:
    QPlainTextEdit* m_notes;
};

} // namespace pdv
