#pragma once

#include "widgets/mstMaster.h"

#include <QStringList>

class QDateEdit;
class QPlainTextEdit;
class QPushButton;

namespace pdv {

struct DataModules;
class Dataset;
class ExchangeKindBox;

// "Enviar Dados": the day's movement of the current point of sale packed
// into "dados_pdv.zip" (DayExport) and left in a folder or mailed to the
// head office:
//   - "Manual": a folder the user picks, in a subfolder named by the date
//     ("dd-mm-yyyy");
//   - "Rede": the point of sale's network folder (TX_DIR_REDE), in the same
//     dated subfolder;
//   - "Internet": "temp/" under the program folder, mailed through the
//     point of sale's account (the archive uuencoded) and removed.
// "Exportar Todas Vendas" writes the voucher sales to "vendas.dat" under
// the system root (ExportVoucherSales). Progress goes to the log memo; a
// failed export is shown and sends nothing. Opened modally by the main
// window, and by it after a closing of a point of sale that exports at once.
class frmEnviarDados final : public mstMaster {
    Q_OBJECT

public:
    explicit frmEnviarDados(DataModules& modules, QWidget* parent = nullptr);
    ~frmEnviarDados() override;

    QDateEdit* dteData() const { return m_date; }
    ExchangeKindBox* rgpTipoEnvio() const { return m_kind; }
    QPushButton* btnEnviar() const { return m_send; }
    QPushButton* btnExportarTodas() const { return m_allSales; }
    QPlainTextEdit* mmoLog() const { return m_log; }
    QStringList logLines() const;

    // The buttons' work; false when cancelled, refused or failed (the
    // reason shown or logged).
    bool ExportDay();
    bool ExportVoucherSales();

private:
    QString exportFolder();
    void log(const QString& line);
    bool mailExport(const QString& folder);
    Dataset& pointOfSale() const;

    DataModules& m_modules;
    QDateEdit* m_date;
    ExchangeKindBox* m_kind;
    QPushButton* m_send;
    QPushButton* m_allSales;
    QPlainTextEdit* m_log;
};

} // namespace pdv
