#pragma once

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportMemoryTable.h"
#include "platform/report/ReportQueryRows.h"
#include "platform/report/ReportSourceWithDetails.h"

#include <memory>

class QWidget;

namespace pdv {

class Connection;
struct DataModules;

// The customer sheet ("Ficha de Clientes"): the customer's registration
// under its heading, then three lists printed as sub-reports, each linked
// by ID_CLIENTE: the bank references ("Referências Bancárias"), the
// commercial references ("Referências Comerciais") and the purchase
// history ("Movimento Financeiro", with the total of value and quantity).
// A list without rows still prints its heading.
class CustomerSheetReport {
public:
    static const QString TemplateName;         // "Ficha de Clientes"
    static const QString BankReferences;       // detail list names in the layout
    static const QString CommercialReferences;
    static const QString Purchases;

    // The rows of one customer's sheet. Not copyable: the source points
    // into it.
    class Data {
    public:
        Data() : m_source(&customer) {}
        Data(const Data&) = delete;
        Data& operator=(const Data&) = delete;

        // The report's source: the customer with its three lists.
        const ReportDataSource& source() const { return m_source; }

        // One row (none when the customer does not exist): the customer's
        // columns as stored, plus TX_ENDERECO_COMPLETO (street, number
        // unless 0, complement), TX_FILIACAO (father's and mother's names)
        // and TX_EMPRESA (the company, for the heading).
        ReportMemoryTable customer{QStringList()};
        ReportQueryRows banks;
        ReportQueryRows commercial;
        ReportQueryRows purchases;

    private:
        friend class CustomerSheetReport;
        ReportSourceWithDetails m_source;
    };

    // Reads the sheet of `customerId`; null when a read failed (the
    // connection showed the error).
    static std::unique_ptr<Data> Read(Connection& connection, const QVariant& customerId, const QString& company);
    static ReportLayout Layout();
};

// "Impressão → Ficha do Cliente": the sheet of `customerId` in the report
// viewer. A customer that does not exist (deleted at another counter)
// gives "Cliente não encontrado." and no preview.
void ShowCustomerSheet(QWidget* parent, DataModules& modules, int customerId);

} // namespace pdv
