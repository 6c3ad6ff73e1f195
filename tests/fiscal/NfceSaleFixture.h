/*
 * Builds the data that NFC-e tests sell from, then drives a sale into it through the store data
 * module. The first fixture's SetUp writes the rows with SQL, opens the datasets over them and
 * keeps the product ids; a test then calls ringUp, which posts the sale, its items and its
 * receivables and leaves that sale current for the issue. The second fixture checks for schemas
 * and certificates before building that shop, and supplies matching note settings for a chosen
 * layout. Company and regime can be changed after SetUp, since their helpers reload the dataset
 * after writing.
 */
#pragma once

#include "../data/StoreFixture.h"
#include "support/RequiredPart.h"
#include "../platform/nfe/NfeTestSupport.h"
#include "../platform/nfe/TestCertificates.h"

#include "data/dtmController.h"
#include "fiscal/NfceNoteSettings.h"

#include <QDir>

#include <QString>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <utility>

namespace pdv::test {

// A shop ready to issue NFC-e: the company (Rio de Janeiro), the store
// configuration, a point of sale, operation codes, payment forms and
// terms, customers, a carrier and products, all in the embedded database
// and opened through the data modules as the main window opens them; and
// helpers that ring up one sale through the store data module's datasets
// the way the sale screen leaves it before the issue.
class NfceSaleFixture : public StoreFixture {
protected:
    // Keys of the rows the fixture adds.
    enum Cfop { SaleCfop = 1, ReturnCfop = 2, ImportCfop = 3 };
    // These are row ids, not the codes stored in CD_FORMARECEBIMENTO: CreditCard is id 2 with code
    // "3", and Pix is id 6 with code "17". addPaymentForms inserts no row for Missing, so a
    // payment with 99 points at a form the table does not hold.
    enum PaymentForm { Cash = 1, CreditCard = 2, StoreCredit = 3, NotNumeric = 4, OtherNumber = 5, Pix = 6, Missing = 99 };
    // Ids of the rows in addPaymentTerms. Choosing a term does not make ringUp create instalments:
    // the test passes the matching payments itself.
    enum PaymentTerm { AtOnce = 1, ThreeInstalments = 2, NoInstalments = 3 };
    // Each id selects one entry of the table in addCustomers. ringUp sets no customer by default,
    // so a sale has one when the test names it in the sale's columns.
    enum Customer { Person = 1, ExemptCompany = 2, Contributor = 3, Foreigner = 4 };
    static constexpr int Carrier = 1;

    // One line of the sale. The subtotal is taken as given and not checked against quantity times
    // price, so the caller works it out: 2 units at 5.00 are passed with 10.00.
    struct Item {
        int product;
        double quantity;
        double unitPrice;
        double subtotal;
        // Being set last, a column here also replaces one of the four amounts: a VL_TOTAL given
        // here wins over the subtotal that ringUp puts there.
        Columns extra = {};  // item columns set after the values above
    };
    // One receivable of the sale. The amounts are not compared with the sale's total, so a test
    // may pay more or less than it.
    struct Payment {
        int form;
        double amount;
        // Counted from the fixture's fixed date, 15 December 2026, even if the test gives another
        // DT_VENDA: 30 days fall due on 14 January 2027.
        int days = 0;  // due this many days after the sale
    };

    // Rows go in before the datasets that show them are opened. An ASSERT that fails inside a void
    // helper returns from that helper alone; the failure is recorded, but the steps after the call
    // still run.
    void SetUp() override
    {
        StoreFixture::SetUp();
        setCompany({});
        configure({{"TP_NFE_CRT", QStringLiteral("1")}});
        addPointOfSale();
        // The sale and import operations share the code 5.102 and differ by TP_IMPORTACAO, so
        // tests must pick between them by id and not by code.
        addCfop(SaleCfop, QStringLiteral("5.102"), {{"TP_NF", QStringLiteral("S")}});
        addCfop(ReturnCfop, QStringLiteral("1.202"), {{"TP_NF", QStringLiteral("E")}});
        addCfop(ImportCfop, QStringLiteral("5.102"), {{"TP_NF", QStringLiteral("S")}, {"TP_IMPORTACAO", QStringLiteral("S")}});
        addPaymentForms();
        addPaymentTerms();
        addCustomers();
        addCarrier();
        // The three products cover different tax codes, and cheese also a different unit. The ids
        // that addProduct returns are kept because ringUp takes a product by id.
        rice = addTaxedProduct(QStringLiteral("000123"), QStringLiteral("UN"), QStringLiteral("102"), QStringLiteral("000"));
        beans = addTaxedProduct(QStringLiteral("000124"), QStringLiteral("UN"), QStringLiteral("102"), QStringLiteral("060"));
        cheese = addTaxedProduct(QStringLiteral("2001"), QStringLiteral("KG"), QStringLiteral("500"), QStringLiteral("260"));
        // Opened after the inserts above, so that the rows are there to be read when each dataset
        // loads.
        for (Dataset* ds : {&controller->tblClientes, &controller->tblFormasRecebimento,
                            &controller->tblPrazosRecebimento, &store->tblTransportadoras})
            ASSERT_TRUE(ds->open()) << ds->name().toStdString();
        openForSales();
    }

    // The one SIS_EMPRESA row, with `columns` over the shop's defaults.
    void setCompany(Columns columns)
    {
        // A complete company, so that a test names just the columns it wants different.
        const Columns defaults = {{"TX_NOME", QStringLiteral("EMPRESA DE TESTE LTDA")},
                                  {"TX_FANTASIA", QStringLiteral("MERCADINHO TESTE")},
                                  {"TX_ENDERECO", QStringLiteral("RUA DA AJUDA")},
                                  {"NR_NUMERO", 5},
                                  {"TX_COMPLEMENTO", QStringLiteral("LOJA A")},
                                  {"TX_BAIRRO", QStringLiteral("CENTRO")},
                                  {"TX_CIDADE", QStringLiteral("RIO DE JANEIRO")},
                                  {"CD_CIDADE", QStringLiteral("3304557")},
                                  {"TX_ESTADO", QStringLiteral("RJ")},
                                  {"TX_CEP", QStringLiteral("20040-000")},
                                  {"TX_TELEFONE", QStringLiteral("(21) 2222-3333")},
                                  {"TX_CNPJ", QStringLiteral("11.222.333/0001-81")},
                                  {"TX_IE", QStringLiteral("12.345.678")}};
        // One UPDATE per column, defaults first, so the caller's value is the one that stays: with
        // TX_ESTADO given as SP, the row is set to RJ and then to SP. The column name goes into
        // the SQL text because a name cannot be bound as a parameter; the value is bound. Each
        // call writes all the defaults again, which undoes columns changed by an earlier call.
        for (const Columns& set : {defaults, columns})
            for (const auto& [name, v] : set)
                ASSERT_TRUE(sql(QStringLiteral("UPDATE SIS_EMPRESA SET %1 = ?").arg(QString::fromLatin1(name)), {v}));
        // The dataset is opened on the first use and refreshed on later ones, so the data module
        // shows the row as just written by SQL.
        ASSERT_TRUE(sistema->tblEmpresa.isActive() ? sistema->tblEmpresa.refresh() : sistema->tblEmpresa.open());
    }

    // The store configuration's regime (TP_NFE_CRT).
    void setRegime(const QString& crt)
    {
        ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_CONFIGURACAO SET TP_NFE_CRT = ?"), {crt}));
        // The UPDATE goes past the dataset, so without this refresh code reading tblConfiguracao
        // could still see the former regime.
        ASSERT_TRUE(store->tblConfiguracao.refresh());
    }

    // Rings up a sale: the sale row with `columns` (over a fiscal sale of
    // NFC-e number 00042, CFOP 5.102, paid at once), its items and its
    // receivables, each posted, the sale current. Unless `columns` gives
    // VL_TOTAL, the sale's total is what the sale screen leaves: the items'
    // subtotals less their discounts, less the sale's VL_DESCONTO, plus its
    // VL_FRETE.
    void ringUp(Columns columns, const QList<Item>& items, const QList<Payment>& payments)
    {
        // A reference to the module's own dataset, not a copy: the sale appended here is the one
        // the issue later finds current.
        Dataset& sale = store->tblVendas;
        ASSERT_TRUE(sale.append());
        // A test overrides what it needs; the outcome test, for instance, passes CD_NFCE as
        // "00101" so that each of its sales has its own note number.
        const Columns defaults = {{"TP_VENDA", QStringLiteral("C")},
                                  {"CD_NFCE", QStringLiteral("00042")},
                                  {"DT_VENDA", QDateTime(QDate(2026, 12, 15), QTime(0, 0))},
                                  {"ID_CFOP", SaleCfop},
                                  {"ID_PRAZORECEBIMENTO", AtOnce},
                                  {"TP_FRETE", QStringLiteral("9")}};
        // The caller's columns come second, so they overwrite the defaults in the same unposted
        // row.
        for (const Columns& set : {defaults, columns})
            for (const auto& [name, v] : set)
                ASSERT_TRUE(sale.field(QString::fromLatin1(name)).setValue(v)) << name;
        // Posted before the items and receivables, which are appended below with no sale key set
        // here: they depend on this sale being saved and current.
        ASSERT_TRUE(sale.post());

        for (const Item& item : items) {
            // Must come before the append. The values below hold no product id, so the item's
            // product comes from this choice.
            chooseProduct(item.product);
            Dataset& rows = store->tblVendasProdutos;
            ASSERT_TRUE(rows.append());
            // VL_TOTAL starts equal to the subtotal. A VL_DESCONTO in the item's extra columns
            // does not lower it; a test that needs the net value there gives VL_TOTAL as well.
            const Columns values = {{"NR_QUANTIDADE", item.quantity},
                                    {"VL_UNITARIO", item.unitPrice},
                                    {"VL_SUBTOTAL", item.subtotal},
                                    {"VL_TOTAL", item.subtotal}};
            for (const Columns& set : {values, item.extra})
                for (const auto& [name, v] : set)
                    ASSERT_TRUE(rows.field(QString::fromLatin1(name)).setValue(v)) << name;
            ASSERT_TRUE(rows.post());
        }
        bool totalGiven = false;
        // Names are compared by their text, since comparing the char pointers would not be
        // reliable. Finding VL_TOTAL is enough, whatever its value.
        for (const auto& [name, v] : columns)
            totalGiven |= QLatin1String(name) == QLatin1String("VL_TOTAL");
        if (!totalGiven) {
            // Summed in Currency rather than double, so cents add up exactly. With a subtotal of
            // 10.00, an item discount of 1.00, a sale discount of 0.50 and freight of 2.00, the
            // items give 9.00 and the sale 10.50.
            Currency total;
            Dataset& rows = store->tblVendasProdutos;
            // Reads back the posted rows instead of the arguments, so discounts and subtotals set
            // through an item's extra columns count. The walk moves the items' cursor off the row
            // last posted.
            for (bool more = rows.first(); more; more = rows.next())
                total += rows.field(QStringLiteral("VL_SUBTOTAL")).asCurrency()
                    - rows.field(QStringLiteral("VL_DESCONTO")).asCurrency();
            total = total - sale.field(QStringLiteral("VL_DESCONTO")).asCurrency()
                + sale.field(QStringLiteral("VL_FRETE")).asCurrency();
            // A second edit of the posted sale, because the total is known only once the items are
            // in.
            ASSERT_TRUE(sale.edit());
            ASSERT_TRUE(sale.field(QStringLiteral("VL_TOTAL")).setCurrency(total));
            ASSERT_TRUE(sale.post());
        }
        // Receivables come last, after the total is settled, in the order the test lists them.
        for (const Payment& payment : payments) {
            Dataset& rows = store->tblVendasRecebimentos;
            ASSERT_TRUE(rows.append());
            ASSERT_TRUE(rows.field(QStringLiteral("ID_FORMA_DEBITO")).setValue(payment.form));
            ASSERT_TRUE(rows.field(QStringLiteral("VL_DOCUMENTO")).setValue(payment.amount));
            ASSERT_TRUE(rows.field(QStringLiteral("DT_VENCIMENTO"))
                            .setValue(QDateTime(QDate(2026, 12, 15).addDays(payment.days), QTime(0, 0))));
            ASSERT_TRUE(rows.post());
        }
    }

    // These hold 0 until SetUp stores the ids, so read them inside a test body, not in a static
    // table of cases.
    int rice = 0;    // 000123, UN, CSOSN 102, CST 000
    int beans = 0;   // 000124, UN, CSOSN 102, CST 060
    int cheese = 0;  // 2001, sold by weight (KG), CSOSN 500, CST 260

private:
    // Returns the new product's id. All products share one fiscal classification, so they differ
    // for tax purposes by CSOSN and CST alone.
    int addTaxedProduct(const QString& code, const QString& unit, const QString& csosn, const QString& situation)
    {
        return addProduct(code, QString(), 1.0,
                          {{"TX_UNIDADE_ESTOQUE", unit},
                           {"CD_CLASSIFICACAO_FISCAL", QStringLiteral("10063021")},
                           {"CD_CSOSN", csosn},
                           {"CD_SITUACAO_TRIBUTARIA", situation}});
    }

    void addPaymentForms()
    {
        // Codes cover numbers, a text that is not a number ("PIX") and a number apart from the
        // usual ones ("7"). Keep ids and codes different where they are, so that a mix-up of the
        // two shows in a test.
        const struct {
            int id;
            const char* code;
            const char* description;
        } forms[] = {{Cash, "1", "DINHEIRO"},
                     {CreditCard, "3", "CARTAO DE CREDITO"},
                     {StoreCredit, "5", "CREDIARIO"},
                     {NotNumeric, "PIX", "PIX DA LOJA"},
                     {OtherNumber, "7", "CONVENIO"},
                     {Pix, "17", "PIX"}};
        for (const auto& f : forms)
            ASSERT_TRUE(insert(QStringLiteral("CTR_FORMASRECEBIMENTO"),
                               {{"ID_FORMARECEBIMENTO", f.id},
                                {"CD_FORMARECEBIMENTO", QString::fromLatin1(f.code)},
                                {"TX_DESCRICAO", QString::fromLatin1(f.description)},
                                {"TP_SITUACAO", QStringLiteral("A")}}));
    }

    void addPaymentTerms()
    {
        // firstDays fills NR_PRAZO_1, the one interval set here: "3 VEZES" has three instalments
        // and 30 days in that column. NoInstalments stores a count of zero, an edge case for code
        // that divides or loops by it.
        const struct {
            int id;
            const char* description;
            int instalments;
            int firstDays;
        } terms[] = {{AtOnce, "A VISTA", 1, 0}, {ThreeInstalments, "3 VEZES", 3, 30}, {NoInstalments, "SEM PARCELAS", 0, 0}};
        for (const auto& t : terms)
            ASSERT_TRUE(insert(QStringLiteral("CTR_PRAZOSRECEBIMENTO"),
                               {{"ID_PRAZORECEBIMENTO", t.id},
                                {"TX_DESCRICAO", QString::fromLatin1(t.description)},
                                {"TP_PRAZO", QStringLiteral("P")},
                                {"NR_PARCELAS", t.instalments},
                                {"NR_PRAZO_1", t.firstDays},
                                {"TP_SITUACAO", QStringLiteral("A")}}));
    }

    void addCustomers()
    {
        // Shared by the four customers and written before their own columns, which may replace
        // parts of it.
        const Columns address = {{"TX_ENDERECO", QStringLiteral("RUA DAS FLORES")},
                                 {"NR_NUMERO", 120},
                                 {"TX_COMPLEMENTO", QStringLiteral("APTO 301")},
                                 {"TX_BAIRRO", QStringLiteral("TIJUCA")},
                                 {"TX_CIDADE", QStringLiteral("RIO DE JANEIRO")},
                                 {"CD_CIDADE", QStringLiteral("3304557")},
                                 {"TX_ESTADO", QStringLiteral("RJ")},
                                 {"TX_CEP", QStringLiteral("20511-170")},
                                 {"TX_TELEFONE", QStringLiteral("(21) 98888-7777")}};
        // The exempt company moves to SP with its own city and city code but keeps the shared
        // street and postal code. Its TX_IE is stored with blanks and in lower case, so a reader
        // has to cope with both. It also has the same CNPJ as the contributor, so a search by CNPJ
        // does not tell the two apart.
        const struct {
            int id;
            Columns columns;
        } customers[] = {
            {Person, {{"TX_NOME", QStringLiteral("MARIA DA SILVA")}, {"TP_CLIENTE", QStringLiteral("F")},
                      {"TX_CPF", QStringLiteral("529.982.247-25")}}},
            {ExemptCompany, {{"TX_NOME", QStringLiteral("PADARIA PAO QUENTE LTDA")}, {"TP_CLIENTE", QStringLiteral("J")},
                             {"TX_CNPJ", QStringLiteral("11.444.777/0001-61")}, {"TX_IE", QStringLiteral("  isento ")},
                             {"TX_ESTADO", QStringLiteral("SP")}, {"CD_CIDADE", QStringLiteral("3550308")},
                             {"TX_CIDADE", QStringLiteral("SAO PAULO")}}},
            {Contributor, {{"TX_NOME", QStringLiteral("COMERCIO DE ALIMENTOS S/A")}, {"TP_CLIENTE", QStringLiteral("J")},
                           {"TX_CNPJ", QStringLiteral("11.444.777/0001-61")}, {"TX_IE", QStringLiteral("86.543.210")}}},
            {Foreigner, {{"TX_NOME", QStringLiteral("JOHN SMITH")}, {"TP_CLIENTE", QStringLiteral("F")},
                         {"CD_PAIS", QStringLiteral("2496")}, {"TX_PAIS", QStringLiteral("ESTADOS UNIDOS")},
                         {"TX_CEP", QString()}}},
        };
        for (const auto& c : customers) {
            // The row has to exist first: an UPDATE for an id that is not there would change
            // nothing without being an SQL error.
            addCustomer(c.id, QString(), QVariant());
            // Address first, own columns second: for the exempt company TX_ESTADO becomes RJ and
            // then SP.
            for (const Columns& set : {address, c.columns})
                for (const auto& [name, v] : set)
                    ASSERT_TRUE(sql(QStringLiteral("UPDATE CTR_CLIENTES SET %1 = ? WHERE ID_CLIENTE = ?")
                                        .arg(QString::fromLatin1(name)),
                                    {v, c.id}));
        }
    }

    void addCarrier()
    {
        // The carrier is a company with its vehicle's plate and state filled in. Sales do not use
        // it unless a test names it, as ringUp's defaults set just TP_FRETE.
        ASSERT_TRUE(insert(QStringLiteral("STR_TRANSPORTADORAS"),
                           {{"ID_TRANSPORTADORA", Carrier},
                            {"TX_NOME", QStringLiteral("TRANSPORTES RAPIDOS LTDA")},
                            {"TP_TRANSPORTADORA", QStringLiteral("J")},
                            {"TX_CNPJ", QStringLiteral("11.444.777/0001-61")},
                            {"TX_IE", QStringLiteral("76.543.210")},
                            {"TX_ENDERECO", QStringLiteral("AV BRASIL 1000")},
                            {"TX_CIDADE", QStringLiteral("RIO DE JANEIRO")},
                            {"TX_ESTADO", QStringLiteral("RJ")},
                            {"TX_PLACA", QStringLiteral("ABC-1234")},
                            {"TX_PLACA_ESTADO", QStringLiteral("RJ")}}));
    }
};

// The shop of NfceSaleFixture issuing with the test certificate, in
// homologation, in Rio de Janeiro; skipped, saying why, without the
// official schema packages (a failure instead under CI=true).
class NfceNoteFixture : public NfceSaleFixture {
protected:
    // Declared inline so that several test sources can include this header without defining it
    // twice. Tests can compare against the same value that settings() hands out.
    static inline const QString Csc = QStringLiteral("0123456789ABCDEF0123456789ABCDEF0123");

    void SetUp() override
    {
        // Checked before the shop is built, so a machine without the packages does not pay for a
        // database it will not use.
        PDV_REQUIRE_PART(QDir(nfeSchemasRoot()).exists(),
                         "the official NF-e schema packages are not at " << nfeSchemasRoot().toStdString());
        // Without the certificates no note could be signed; stopping here reports their own error
        // instead of a later signing failure.
        ASSERT_TRUE(TestCertificateSet::shared().ok()) << TestCertificateSet::shared().error.toStdString();
        NfceSaleFixture::SetUp();
    }

    // Static and built afresh on each call, so a test may change its copy without affecting
    // another. The outcome test calls it again whenever it switches layout.
    static NfceNoteSettings settings(NfeLayout layout)
    {
        const TestCertificateSet& certificates = TestCertificateSet::shared();
        NfceNoteSettings s;
        s.layout = layout;
        s.environment = NfeEnvironment::Homologation;
        s.state = QStringLiteral("RJ");
        s.cscId = QStringLiteral("000001");
        s.csc = Csc;
        s.certificateFolder = certificates.storeFolder;
        // Selects the certificate called modern within the store folder. The outcome test verifies
        // signatures against that same certificate's PEM, so changing one means changing the
        // other.
        s.certificateSerial = certificates.modern.serialNumber;
        s.certificatePassword = certificates.password;
        // Follows the layout argument, as s.layout does: a 4.00 note checked against the 3.10
        // schemas would not validate.
        s.schemasFolder = nfeSchemaPackage(layout);
        s.approximateTaxPercent = 31.45;  // "Tributos" 3145
        s.programVersion = QStringLiteral("1.2.3");
        s.technicalResponsible = NfeTechnicalResponsible{QStringLiteral("11444777000161"), QStringLiteral("SUPORTE PDV"),
                                                         QStringLiteral("suporte@example.com"),
                                                         QStringLiteral("2133334444")};
        return s;
    }
};

} // namespace pdv::test
