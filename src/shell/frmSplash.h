#pragma once

#include <QDialog>

class QLabel;
class QTimer;

namespace pdv {

// The splash window: borderless, black, centred on the screen, a picture
// filling it and two centred labels, the program's description ("Ponto de
// Venda") and "Versão " + the program version. Shown while the data
// modules are created, and as the about box ("Sobre"), which switches the
// close timer on. A click anywhere on the picture closes it.
class frmSplash final : public QDialog {
    Q_OBJECT

public:
    explicit frmSplash(QWidget* parent = nullptr);
    ~frmSplash() override;

    // Closes the window after CloseInterval; off until someone starts it.
    QTimer* tmrClose() const { return m_closeTimer; }
    QLabel* lblDescricao() const { return m_description; }
    QLabel* lblVersao() const { return m_version; }

    static constexpr int CloseInterval = 10000; // ms

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QTimer* m_closeTimer;
    QLabel* m_description;
    QLabel* m_version;
};

} // namespace pdv
