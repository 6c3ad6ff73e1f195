#pragma once

#include "DataModules.h"

#include "platform/db/Dataset.h"

#include <QObject>
#include <QString>

namespace pdv {

// The service data module: the service tables (SRV_) of the suite's service
// module and the receivables of service orders and notes. The point of
// sale bills the products of finished service orders into a sale; the rest
// is kept as the suite's service module keeps it.
//
// Rules beyond the record-defaults pattern:
// - Start(): the configuration row, the relabelling of old service
//   receivables and the service numberings (ServiceStartup);
// - service orders start with their three situations "A" and today's
//   date, take their code from "SRV_ORDENS", and show their products' and
//   services' situations as text;
// - service notes take their key from the service orders' counter, the
//   current series, an INSS base of 100 % and today's date, and their code
//   from the series' own numbering ("SRV_NOTAS_" + series as "000");
// - receivables of a service order take the customer's account, the
//   order's end date and "Ordem de Serviço nº " + its code when posted;
//   those of a note take its accounts, forms, date and code when created.
class dtmService : public QObject {
    Q_OBJECT

public:
    explicit dtmService(DataModules& modules, QObject* parent = nullptr);
    ~dtmService() override;

    // The start-up steps (ServiceStartup). False when one failed: its engine
    // error went to the error handler; the steps before it stay done.
    bool Start();

    // Code of the last numbered post of an order, quote or note.
    QString LastDocumentNumber;

    Dataset tblConfiguracao;        // SRV_CONFIGURACAO (one row)
    Dataset tblSeries;              // SRV_SERIES by CD_SERIE; the current row is the notes' series
    Dataset tblOrdens;              // SRV_ORDENS by CD_ORDEMSERVICO
    Dataset tblOrdensProdutos;      // products of the order
    Dataset tblOrdensServicos;      // services of the order
    Dataset tblOrdensRecebimentos;  // receivables of the order ('SRV', 'R') by DT_VENCIMENTO
    Dataset tblNotas;               // SRV_NOTAS by CD_NOTA
    Dataset tblNotasRecebimentos;   // receivables of the note ('SRV', 'R') by DT_VENCIMENTO
    Dataset tblOrcamentos;          // SRV_ORCAMENTOS by CD_ORCAMENTO

private:
    void defineDatasets();
    void installOrderRules();
    void installNoteRules();
    void installReceivableRules();
    // The customer's own account in the chart of accounts (null when the
    // customer is unknown).
    QVariant customerAccount(const QVariant& customer);

    DataModules& m_modules;
};

} // namespace pdv
