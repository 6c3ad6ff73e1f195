#pragma once

#include "platform/text/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

namespace pdv {

class Connection;

// The sales of a date range as the supervision windows match them against
// the kept notes: read once, ordered by CD_NFCE, and written back one sale
// at a time with bound statements (each committed alone, stamped with the
// user and the moment like any post). What was written is kept in the rows,
// so totals taken afterwards see it.
class RangeSales {
public:
    struct Sale {
        QVariant id;          // ID_VENDA
        QDateTime date;       // DT_VENDA
        QString kind;         // TP_VENDA
        QString situation;    // TP_SITUACAO
        QString nfce;         // CD_NFCE as stored (zero-padded text)
        QString protocol;     // CD_NFE_PROTOCOLO, trimmed; empty when none
        QString accessKey;    // CD_NFE_CHAVE
        QString xmlFiled;     // TP_NFE_XML
        Currency total;       // VL_TOTAL
        Currency saleValue;   // VL_VENDA
        bool hasProtocol() const { return !protocol.isEmpty(); }
    };

    RangeSales(Connection& connection, int userId);

    // Reads the sales with DT_VENDA from `start` to `end`, both days whole.
    // False when the read failed (the error handler told the user).
    bool open(const QDate& start, const QDate& end);
    const QList<Sale>& sales() const { return m_sales; }

    // The index of the sale with that protocol, or -1.
    int findByProtocol(const QString& protocol) const;
    // The index of the sale whose CD_NFCE is that number, compared as
    // numbers ("000042" is 42), or -1.
    int findByNumber(qint64 number) const;

    // Writes the columns given (name -> value) to the sale at `index`.
    // False when the write failed; the row then stays as it was.
    bool write(int index, const QList<QPair<QString, QVariant>>& columns);

private:
    Connection& m_connection;
    int m_userId;
    QList<Sale> m_sales;
};

} // namespace pdv
