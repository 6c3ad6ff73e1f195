/*
 * Modal password prompt that judges nothing itself: OK and Cancelar only set the dialog result,
 * through mstMaster's done(), and the caller reads text() afterwards.
 */
#include "widgets/frmAutenticacao.h"

#include "platform/ui/PasswordEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace pdv {

frmAutenticacao::frmAutenticacao(dtmSistema& sistema, QWidget* parent)
    : mstMaster(sistema, QStringLiteral("frmAutenticacao"), parent)
    , m_text(new PasswordEdit(body()))
    , m_ok(new QPushButton(QStringLiteral("OK"), body()))
    , m_cancel(new QPushButton(QStringLiteral("Cancelar"), body()))
{
    setWindowTitle(QStringLiteral("Autenticação"));
    m_text->setObjectName(QStringLiteral("edtSenha"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_cancel->setObjectName(QStringLiteral("btnCancelar"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(new QLabel(QStringLiteral("Digite a Senha de Autenticação:"), body()));
    layout->addWidget(m_text);
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString frmAutenticacao::text() const
{
    return m_text->text();
}

void frmAutenticacao::showEvent(QShowEvent* event)
{
    mstMaster::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // leaves the focus where it was. A show made by the program puts the cursor in the password
    // box, so a reopened window is ready for typing.
    if (!event->spontaneous())
        m_text->setFocus();
}

} // namespace pdv
