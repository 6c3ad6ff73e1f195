#pragma once

#include "widgets/mstMaster.h"

#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace pdv {

struct DataModules;
class Dataset;
class ExchangeKindBox;

// "Receber Dados": the head office's data files merged into the local
// tables (FolderImport) from
//   - "Manual": a folder the user picks;
//   - "Rede": the point of sale's network folder (TX_DIR_REDE);
//   - "Internet": the point of sale's POP3 mailbox, each message's
//     "dados_store.zip" extracted into "temp/" under the program folder
//     (MailImport).
// After each merged file the open lists of the data modules that show that
// table are read again. Progress goes to the log memo; the mailbox state to
// the status bar. Opened modally by the main window, which then runs its
// product default fix-up.
class frmReceberDados final : public mstMaster {
    Q_OBJECT

public:
    explicit frmReceberDados(DataModules& modules, QWidget* parent = nullptr);
    ~frmReceberDados() override;

    ExchangeKindBox* rgpTipo() const { return m_kind; }
    QPushButton* btnReceber() const { return m_receive; }
    QPlainTextEdit* mmoLog() const { return m_log; }
    QStringList logLines() const;

    // The button's work; false when cancelled or nothing could be read.
    bool ReceiveData();

private:
    void importFolder(const QString& folder);
    void refreshLists(const QString& table);
    void log(const QString& line);
    Dataset& pointOfSale() const;

    DataModules& m_modules;
    ExchangeKindBox* m_kind;
    QPushButton* m_receive;
    QPlainTextEdit* m_log;
};

} // namespace pdv
