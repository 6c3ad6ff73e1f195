/*
 * Collects a new password and lets the window close with Accepted only after confirm() has passed
 * it. A failed check shows its message, returns the focus to the first box and leaves the window
 * open with both texts in place. The current password is copied at construction, so the comparison
 * doesn't depend on the caller's string.
 */
#include "widgets/frmMudancaSenha.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/PasswordEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace pdv {

frmMudancaSenha::frmMudancaSenha(dtmSistema& sistema, const QString& currentPassword, QWidget* parent)
    : mstMaster(sistema, QStringLiteral("frmMudancaSenha"), parent)
    , m_currentPassword(currentPassword)
    , m_password(new PasswordEdit(body()))
    , m_confirmation(new PasswordEdit(body()))
    , m_ok(new QPushButton(QStringLiteral("&OK"), body()))
    , m_cancel(new QPushButton(QStringLiteral("&Cancelar"), body()))
{
    setWindowTitle(QStringLiteral("Mudança de Senha"));
    m_password->setObjectName(QStringLiteral("edtSenha"));
    m_confirmation->setObjectName(QStringLiteral("edtConfirmacao"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel->setObjectName(QStringLiteral("btnCancelar"));
    // Both boxes need the same limit: with only one limited, a 25-character password would be cut
    // to 20 there and the two texts would never match.
    m_password->setMaxLength(MaxPasswordLength);
    m_confirmation->setMaxLength(MaxPasswordLength);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Senha"), m_password);
    fields->addRow(QStringLiteral("Confirmação da Senha"), m_confirmation);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(new QLabel(QStringLiteral("Digite abaixo a sua nova senha:"), body()));
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &frmMudancaSenha::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_password->setFocus();
}

QString frmMudancaSenha::newPassword() const
{
    // Reads the box as it stands, so the text counts as checked only after the dialog has ended
    // with Accepted.
    return m_password->text();
}

QString frmMudancaSenha::confirmation() const
{
    return m_confirmation->text();
}

void frmMudancaSenha::confirm()
{
    // Tested before the confirmation, so retyping the old password twice gets this message and not
    // the mismatch one.
    if (m_password->text() == m_currentPassword) {
        Dialogs::instance().message(QStringLiteral("A SENHA DIGITADA NÃO PODE SER IGUAL A SENHA ANTERIOR."));
        m_password->setFocus();
        return;
    }
    if (m_password->text() != m_confirmation->text()) {
        Dialogs::instance().message(QStringLiteral("AS SENHAS DIGITADAS NÃO COINCIDEM."));
        m_password->setFocus();
        return;
    }
    accept();
}

} // namespace pdv
