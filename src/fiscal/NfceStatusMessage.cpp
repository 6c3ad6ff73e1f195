#include "fiscal/NfceStatusMessage.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace pdv {

QString NfceStatusText(NfceStatus status)
{
    switch (status) {
    case NfceStatus::ServiceStatus: return QStringLiteral("Verificando Status do servico...");
    case NfceStatus::Sending: return QStringLiteral("Enviando dados da NFe...");
    case NfceStatus::Receiving: return QStringLiteral("Recebendo dados da NFe...");
    case NfceStatus::Consulting: return QStringLiteral("Consultando NFe...");
    case NfceStatus::Cancelling: return QStringLiteral("Enviando cancelamento de NFe...");
    case NfceStatus::Voiding: return QStringLiteral("Enviando pedido de Inutilização...");
    case NfceStatus::ReceiptQuery: return QStringLiteral("Consultando Recibo de Lote...");
    case NfceStatus::Registry: return QStringLiteral("Consultando Cadastro...");
    case NfceStatus::SendingEmail: return QStringLiteral("Enviando Email...");
    case NfceStatus::Idle:
    case NfceStatus::Other: break;
    }
    return {};
}

QPointer<frmStatusNfce> frmStatusNfce::s_shared;

frmStatusNfce* frmStatusNfce::existing()
{
    return s_shared.data();
}

frmStatusNfce& frmStatusNfce::shared()
{
    if (!s_shared)
        s_shared = new frmStatusNfce;
    return *s_shared;
}

frmStatusNfce::frmStatusNfce()
    : QDialog(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmStatusNfce"));
    // Kept until the program ends; the application deletes it with its
    // other top-level windows.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0xc0, 0xc0, 0xc0));
    setPalette(grey);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("lblMensagem"));
    m_label->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    resize(360, 80);
}

QString frmStatusNfce::text() const
{
    return m_label->text();
}

void frmStatusNfce::setText(const QString& text)
{
    m_label->setText(text);
}

void frmStatusNfce::centreOnMainWindow()
{
    const QWidget* anchor = QApplication::activeWindow();
    if (anchor == this)
        anchor = nullptr;
    QRect area = anchor ? anchor->frameGeometry() : QRect();
    if (area.isEmpty() && QApplication::primaryScreen())
        area = QApplication::primaryScreen()->availableGeometry();
    QRect box = frameGeometry();
    box.moveCenter(area.center());
    move(box.topLeft());
}

void NfceStatusChanged(NfceStatus status)
{
    if (status == NfceStatus::Idle) {
        if (frmStatusNfce* window = frmStatusNfce::existing())
            window->hide();
    } else if (const QString text = NfceStatusText(status); !text.isEmpty()) {
        frmStatusNfce& window = frmStatusNfce::shared();
        window.setText(text);
        if (!window.isVisible())
            window.centreOnMainWindow();
        window.show();
        window.raise();
    }
    QApplication::processEvents();
}

} // namespace pdv
