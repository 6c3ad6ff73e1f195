#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pdv::test {

// Independent looks at a finished NFC-e, each done without the program's
// own fiscal classes: the texts of its elements, the access key's check
// digit, the QR code hash, and the xmlsec1 command's verdict on its
// signature.
class NfceNoteChecks {
public:
    explicit NfceNoteChecks(QByteArray xml);

    // Texts of the elements whose path from the root ends with `path`
    // ("ide/indPag", "detPag/vPag"), in document order.
    QStringList texts(const QString& path) const;
    QString text(const QString& path) const { return texts(path).value(0); }
    // The 44 digits of infNFe's Id.
    QString accessKey() const;

    // The modulo 11 check digit of 43 digits (weights 2 to 9 from the
    // right; a remainder below 2 gives 0).
    static int checkDigit(const QString& digits43);
    // Empty when the QR code's hash is the SHA-1 of its parameters followed
    // by `csc` (version 100 of layout 3.10, version 2 of 4.00); otherwise
    // what differs.
    QString qrCodeHashProblem(const QString& csc) const;
    // What the authorities' business rules find wrong in the note, one line
    // a problem, empty when none: each total against the sum of its lines
    // and vNF against its formula; the payments less the change against
    // vNF; the homologation description of the first line; the consumer of
    // an NFC-e other than "não contribuinte" or with an IE.
    QStringList ruleProblems() const;
    // `xmlsec1 --verify` of the note with `trustedPem` as the only trusted
    // certificate; its output in `output`.
    bool xmlsec1Verifies(const QString& trustedPem, QString* output) const;

private:
    // The sum, in cents, of the texts of the elements under a line (det)
    // whose path ends with `suffix`.
    qint64 linesSum(const QString& suffix) const;
    qint64 cents(const QString& path) const;

    QByteArray m_xml;
    QList<std::pair<QString, QString>> m_elements;  // path, text
};

} // namespace pdv::test
