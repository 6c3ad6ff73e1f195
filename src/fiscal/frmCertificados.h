#pragma once

#include "platform/nfe/CertificateInfo.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QPushButton;
class QTreeWidget;

namespace pdv {

// "Certificados": the certificates of the workstation's store, one line
// each (owner, serial number, expiry); "OK" or a double click chooses the
// current line.
class frmCertificados final : public QDialog {
    Q_OBJECT
public:
    explicit frmCertificados(const QList<CertificateInfo>& certificates, QWidget* parent = nullptr);

    QTreeWidget* lstCertificados() const { return m_list; }
    QPushButton* btnOK() const { return m_ok; }
    QPushButton* btnCancelar() const { return m_cancel; }
    // The serial number of the current line; empty when there is none.
    QString chosenSerial() const;

private:
    QTreeWidget* m_list;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// Lists the store in `folder` (its files opened with `password`) and lets
// the user choose one through `runModal`. The serial number chosen, or
// nothing when cancelled or when the store holds no certificate (the user
// is told why).
std::optional<QString> PickCertificate(const QString& folder, const QString& password,
                                       const std::function<int(QDialog&)>& runModal, QWidget* parent = nullptr);

} // namespace pdv
