/*
 * Checks a typed password against the salespeople dataset and turns the outcome into the dialog
 * result. The constructor wires OK to confirm(), which closes the window on either outcome, so a
 * refused user gets no second try unless the caller opens it again. The dataset is borrowed by
 * reference and must outlive the window.
 */
#include "widgets/frmAutorizacao.h"

#include "platform/db/Dataset.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PasswordEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pdv {

frmAutorizacao::frmAutorizacao(dtmSistema& sistema, Dataset& salespeople, QWidget* parent)
    : mstMaster(sistema, QStringLiteral("frmAutorizacao"), parent)
    , m_salespeople(salespeople)
    , m_password(new PasswordEdit(body()))
    , m_ok(new QPushButton(QStringLiteral("&OK"), body()))
    , m_cancel(new QPushButton(QStringLiteral("&Cancelar"), body()))
{
    setWindowTitle(QStringLiteral("Senha de Autorização"));
    m_password->setObjectName(QStringLiteral("edtSenha"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel->setObjectName(QStringLiteral("btnCancelar"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Senha de Autorização"), m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(new QLabel(QStringLiteral("Esta opção requer a senha do AUTORIZAÇÃO DO GERENTE"), body()));
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &frmAutorizacao::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_password->setFocus();
}

void frmAutorizacao::confirm()
{
    const QString typed = m_password->text();
    // The tests run left to right, so locate() is reached only with some text and an open dataset.
    // A successful locate() also moves the shared dataset, which is how the caller learns who
    // authorised.
    if (!typed.isEmpty() && m_salespeople.isActive() && m_salespeople.locate(QStringLiteral("TX_AUTORIZACAO"), typed)) {
        Dialogs::instance().message(QStringLiteral("AUTORIZAÇÃO ACEITA"));
        accept();
        return;
    }
    Dialogs::instance().message(QStringLiteral("AUTORIZAÇÃO NEGADA"));
    reject();
}

} // namespace pdv
