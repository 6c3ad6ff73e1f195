#pragma once

#include "platform/nfe/NfeDocument.h"
#include "platform/nfe/NfeWebServiceTypes.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pdv::test {

// The official schema packages live outside the repository, in the shared
// folder beside the clone: <source>/../shared/nfe-schemas.
QString nfeSchemasRoot();
// The package folder of a layout: PL_008i2 (3.10) or PL_009_V4 (4.00).
QString nfeSchemaPackage(NfeLayout layout);

// Tests that need the official packages: skipped, saying why, when the
// shared folder is not there.
class NfeSchemaTest : public ::testing::Test {
protected:
    void SetUp() override;
};

// An NFC-e of a cash sale of one product in Rio de Janeiro, homologation,
// Simples Nacional (CSOSN 102), that both layouts accept. Cases change it.
NfeDocument nfeCashSale();

// Totals of the lines: products, discounts, freight, approximate taxes and
// ICMS, so that a case keeps its document consistent.
void nfeSumTotals(NfeDocument& d);

// A named way to make a document, for tables of cases.
struct NfeDocumentCase {
    const char* name;
    std::function<NfeDocument()> make;
};
// The documents every layout must write validly: cash, card, several
// payments, recipients, discounts, freight, a weighed item, both tax
// regimes, a return, offline contingency, no payment.
const std::vector<NfeDocumentCase>& nfeDocumentCases();

// The NFe text signed with the shared test certificate (the program's own
// XmlSignature); an empty result with the reason in `error` on failure.
QString nfeSign(const QByteArray& nfeXml, const QString& documentId, QString* error);

// A document as the program issues it: written in `layout`, signed by
// nfeSign, the QR code supplement (from the signature's digest) inserted.
// Empty, with the step and reason in `failure`, when a step fails.
QByteArray nfeIssue(const NfeDocument& document, NfeLayout layout, QString* failure);

// `xmlsec1 --verify` of a text signed by nfeSign, trusting only the shared
// test certificate, with the Id attribute of `element` (infInut, infEvento)
// registered: the check that does not use our own code.
bool xmlsec1Verifies(const QString& signedXml, const QString& element, QString* output);

// `xmllint --noout --schema <root> <file>`: true when it validates; its
// output in `output`.
bool xmllintValidates(const QByteArray& xml, const QString& rootSchema, QString* output);

} // namespace pdv::test
