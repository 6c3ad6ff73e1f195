/*
 * Spoils a good sale, or the settings it is issued with, one thing at a time and expects
 * NfceNoteBuilder to answer with a message and no XML. Cases that change the shop's records are
 * followed by a clean-up of the company and the product, as the next case starts from the same
 * database. Cases that change the settings work on a fresh copy and share one sale. A separate
 * test derives the settings from a workstation's configuration, where an unknown layout yields an
 * error in place of settings.
 */
#include "NfceSaleFixture.h"

#include "fiscal/NfceLayoutSetting.h"
#include "fiscal/NfceNoteBuilder.h"
#include "platform/settings/InstallationSettings.h"
#include "platform/settings/ProgramSettings.h"

#include <functional>

namespace pdv::test {
namespace {

// A sale the shop would issue; each case spoils one thing and the note is
// refused with the cashier's message, writing nothing.
class NfceNoteRefusalTest : public NfceNoteFixture {
protected:
    // Hides the fixture's function of the same name, which takes a layout, so each note built in
    // this class is on layout 4.00. The fixture's own has to be called with its class name.
    static NfceNoteSettings settings() { return NfceNoteFixture::settings(NfeLayout::V400); }

    // Names cannot be bound in SQL, so table, column and key go into the text while value and id
    // are bound. Only the database changes: a dataset that is already open must be refreshed
    // before the builder can see the new value.
    void update(const QString& table, const char* column, const QVariant& value, const char* key, int id)
    {
        ASSERT_TRUE(sql(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                            .arg(table, QString::fromLatin1(column), QString::fromLatin1(key)),
                        {value, id}));
    }

    // Two at 25.90 make 51.80, paid exactly in cash, so the columns passed in are the only thing
    // about the sale itself that can be wrong.
    void ringUpCashSale(Columns columns = {})
    {
        ringUp(columns, {{rice, 2, 25.90, 51.80}}, {{Cash, 51.80}});
    }
};

TEST_F(NfceNoteRefusalTest, TheMappingRefusesWhatCannotBecomeANote)
{
    // Each prepare chooses its own order. Records are spoilt before the sale is rung up, except
    // for the product that leaves the list, which has to be there while it is sold.
    const struct {
        const char* name;
        std::function<void()> prepare;  // rings the sale up, spoilt
        QString message;
    } cases[] = {
        {"company without CEP",
         [&] {
             setCompany({{"TX_CEP", QString()}});
             ringUpCashSale();
         },
         QStringLiteral("O CEP da empresa emitente é inválido: \"\".")},
        {"customer CEP not a number",
         [&] {
             // The clean-up after each case does not touch customers, so this one keeps its bad
             // CEP for the rest of the test. A new case that needs a good customer must restore it
             // or come earlier.
             update(QStringLiteral("CTR_CLIENTES"), "TX_CEP", QStringLiteral("SEM CEP"), "ID_CLIENTE", Person);
             // Without the refresh the open customer table could still show the good CEP, and the
             // note would be issued.
             ASSERT_TRUE(controller->tblClientes.refresh());
             ringUpCashSale({{"ID_CLIENTE", Person}});
         },
         QStringLiteral("O CEP do cliente é inválido: \"SEM CEP\".")},
        {"foreign customer's country not a number",
         [&] {
             update(QStringLiteral("CTR_CLIENTES"), "CD_PAIS", QStringLiteral("EUA"), "ID_CLIENTE", Foreigner);
             ASSERT_TRUE(controller->tblClientes.refresh());
             ringUpCashSale({{"ID_CLIENTE", Foreigner}, {"ID_CFOP", ImportCfop}});
         },
         QStringLiteral("O código do país do cliente é inválido: \"EUA\".")},
        {"CSOSN not a number",
         [&] {
             // The middle character is the letter O and not a zero, a slip that looks right on the
             // screen but does not read as a number.
             update(QStringLiteral("STR_PRODUTOS"), "CD_CSOSN", QStringLiteral("1O2"), "ID_PRODUTO", rice);
             ASSERT_TRUE(store->tblProdutos.refresh());
             ringUpCashSale();
         },
         QStringLiteral("O produto \"000123\" tem CSOSN inválido: \"1O2\".")},
        {"no NFC-e number", [&] { ringUpCashSale({{"CD_NFCE", QString()}}); },
         QStringLiteral("O número da NFC-e da venda é inválido: \"\".")},
        {"customer not found", [&] { ringUpCashSale({{"ID_CLIENTE", 77}}); },
         QStringLiteral("O cliente da venda não foi encontrado no cadastro.")},
        {"carrier not found", [&] { ringUpCashSale({{"ID_TRANSPORTADORA", 77}}); },
         QStringLiteral("A transportadora da venda não foi encontrada no cadastro.")},
        {"operation code not found", [&] { ringUpCashSale({{"ID_CFOP", 77}}); },
         QStringLiteral("O CFOP da venda não foi encontrado no cadastro.")},
        {"product left the list",
         [&] {
             // The sale's item goes on pointing at the product after the list is opened again
             // without it. That is the state the builder has to notice, and it names the item by
             // its position and description.
             ringUpCashSale();
             update(QStringLiteral("STR_PRODUTOS"), "TP_SITUACAO", QStringLiteral("I"), "ID_PRODUTO", rice);
             ASSERT_TRUE(store->OpenProductList(false));
         },
         QStringLiteral("O produto do item 1 da venda (\"PRODUTO 000123\") não foi encontrado na lista de produtos.")},
        {"company in no known state",
         [&] {
             setCompany({{"TX_ESTADO", QStringLiteral("XX")}});
             ringUpCashSale();
         },
         QString()},  // the access key cannot be built: the writer's own message
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // Read after prepare, so it is the state of the sale just rung up. A refused build must
        // leave the sale in that state, or it could not be issued once the record is corrected.
        const QVariant saleBefore = store->tblVendas.value(QStringLiteral("TP_SITUACAO"));
        const NfceNote note = NfceNoteBuilder(settings()).build(modules, NfceEmissionMode::Normal);
        EXPECT_FALSE(note.ok());
        // An empty expectation stands for a message whose wording belongs to another class; it is
        // then enough that the cashier is told something.
        if (!c.message.isEmpty())
            EXPECT_EQ(note.message, c.message);
        else
            EXPECT_FALSE(note.message.isEmpty());
        EXPECT_TRUE(note.xml.isEmpty());
        EXPECT_EQ(store->tblVendas.value(QStringLiteral("TP_SITUACAO")), saleBefore);
        // Back to a shop that issues.
        setCompany({});
        // Both product columns are put back whichever case ran, so a new case that spoils one of
        // them needs no clean-up of its own.
        update(QStringLiteral("STR_PRODUTOS"), "CD_CSOSN", QStringLiteral("102"), "ID_PRODUTO", rice);
        update(QStringLiteral("STR_PRODUTOS"), "TP_SITUACAO", QStringLiteral("A"), "ID_PRODUTO", rice);
        // Comes after both updates, because the list has to be read again to show the restored
        // product to the next sale.
        ASSERT_TRUE(store->OpenProductList(false));
    }
}

TEST_F(NfceNoteRefusalTest, TheSigningAndCheckingStepsRefuseWithTheirReason)
{
    const TestCertificateSet& certificates = TestCertificateSet::shared();
    const QString missingFolder = programFolder.path() + QStringLiteral("/Schemas");
    const struct {
        const char* name;
        std::function<void(NfceNoteSettings&)> spoil;
        // An empty start or end matches any message, since startsWith and endsWith accept an empty
        // string. For those cases the check that the message is not empty carries the weight.
        QString messageStart;
        QString messageEnd = {};
    } cases[] = {
        {"wrong certificate password", [](NfceNoteSettings& s) { s.certificatePassword = QStringLiteral("errada"); },
         QString()},
        {"certificate not in the store", [](NfceNoteSettings& s) { s.certificateSerial = QStringLiteral("0A0B0C"); },
         QString()},
        {"no consumer security code", [](NfceNoteSettings& s) { s.csc.clear(); }, QString()},
        {"no schema package", [&](NfceNoteSettings& s) { s.schemasFolder = missingFolder; },
         QStringLiteral("Não foi possível validar a NFC-e: A pasta de schemas não foi encontrada"),
         QStringLiteral("Instale o pacote de schemas PL_009_V4 (leiaute 4.00) com o pdv-setup --schemas.")},
        {"the other layout's package", [](NfceNoteSettings& s) { s.schemasFolder = nfeSchemaPackage(NfeLayout::V310); },
         QStringLiteral("Não foi possível validar a NFC-e: A pasta de schemas não contém o pacote do leiaute 4.00"),
         QStringLiteral("Instale o pacote de schemas PL_009_V4 (leiaute 4.00) com o pdv-setup --schemas.")},
    };
    ringUpCashSale();
    // Proves that the sale and the unspoilt settings do give a note. Without it, a refusal in the
    // loop could come from the sale and the cases would pass for the wrong reason.
    ASSERT_TRUE(NfceNoteBuilder(settings()).build(modules, NfceEmissionMode::Normal).ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new copy for each case, so that one spoilt setting does not carry over into the next.
        NfceNoteSettings spoilt = settings();
        c.spoil(spoilt);
        const NfceNote note = NfceNoteBuilder(spoilt).build(modules, NfceEmissionMode::Normal);
        EXPECT_FALSE(note.ok());
        EXPECT_TRUE(note.xml.isEmpty());
        EXPECT_TRUE(note.message.startsWith(c.messageStart)) << note.message.toStdString();
        EXPECT_TRUE(note.message.endsWith(c.messageEnd)) << note.message.toStdString();
        EXPECT_FALSE(note.message.isEmpty());
        // Looks for the real password and code in both texts of the refusal, and in all the cases,
        // including those that fail for a reason unrelated to them.
        for (const QString& secret : {certificates.password, Csc}) {
            EXPECT_FALSE(note.message.contains(secret));
            EXPECT_FALSE(note.detail.contains(secret));
        }
    }
}

TEST(NfceNoteSettingsTest, TheWorkstationChoosesLayoutEnvironmentCodesAndFolders)
{
    // Shared by all the cases. The list below holds two pairs of id and code, production first and
    // homologation second: P picks 000001 with PRODUCAO, the other letters pick 2 with TESTE.
    InstallationSettings installation;
    installation.certificatePassword = QStringLiteral("senha-do-pfx");
    // The codes are installation secrets, never INI keys.
    installation.csc = {QStringLiteral("000001"), QStringLiteral("PRODUCAO"), QStringLiteral("2"), QStringLiteral("TESTE")};
    const struct {
        const char* name;
        // An empty version stands for a missing key and gives 4.00. Blanks around the number are
        // ignored, as \" 4.00 \" shows, but a number that is not a known layout is refused and not
        // replaced by the default.
        QString version;
        // Only P leads to production here. The unknown letter X falls back to homologation, so a
        // mistyped setting does not issue notes with fiscal value.
        QString environment;
        std::optional<NfeLayout> layout;  // nullopt: refused
        NfeEnvironment expectedEnvironment;
        QString cscId;
        QString csc;
    } cases[] = {
        {"3.10 kept by the workstation", QStringLiteral("3.10"), QStringLiteral("T"), NfeLayout::V310,
         NfeEnvironment::Homologation, QStringLiteral("2"), QStringLiteral("TESTE")},
        {"no key: the program's default", QString(), QStringLiteral("X"), NfeLayout::V400, NfeEnvironment::Homologation,
         QStringLiteral("2"), QStringLiteral("TESTE")},
        {"new installations", QStringLiteral(" 4.00 "), QStringLiteral("P"), NfeLayout::V400, NfeEnvironment::Production,
         QStringLiteral("000001"), QStringLiteral("PRODUCAO")},
        {"unknown layout", QStringLiteral("4.01"), QStringLiteral("P"), std::nullopt, NfeEnvironment::Production, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramSettings program;
        program.nfceLayoutVersion = c.version;
        program.certificate.environment = c.environment;
        program.certificate.number = QStringLiteral("4F2A");
        program.certificate.state = QStringLiteral("RJ");
        program.approximateTaxPercent = 31.45;
        program.nfcePaymentCodes = {{7, 17}};
        program.technicalResponsible = {QStringLiteral("11444777000161"), QStringLiteral("SUPORTE"),
                                        QStringLiteral("suporte@example.com"), QStringLiteral("2133334444")};
        QString error;
        const std::optional<NfceNoteSettings> s =
            NfceNoteSettings::fromWorkstation(program, installation, QStringLiteral("/opt/pdv/"), QStringLiteral("1.2.3"), &error);
        // Both sides must agree before either is used: past this point an accepted case has a
        // layout to compare, and a refused one has only its error.
        ASSERT_EQ(s.has_value(), c.layout.has_value());
        if (!s) {
            EXPECT_EQ(error, NfceLayoutSetting::invalidMessage(c.version));
            // The line above holds for whatever text invalidMessage returns. This one makes sure
            // that the refused value itself can be read in it.
            EXPECT_TRUE(error.contains(QStringLiteral("\"4.01\""))) << error.toStdString();
            continue;
        }
        EXPECT_EQ(s->layout, *c.layout);
        EXPECT_EQ(s->environment, c.expectedEnvironment);
        EXPECT_EQ(s->cscId, c.cscId);
        EXPECT_EQ(s->csc, c.csc);
        EXPECT_EQ(s->certificateSerial, QStringLiteral("4F2A"));
        EXPECT_EQ(s->certificatePassword, QStringLiteral("senha-do-pfx"));
        // The program's folder was passed with a slash at its end, and the derived paths must
        // still hold a single one.
        EXPECT_EQ(s->certificateFolder, QStringLiteral("/opt/pdv/Certificados"));
        EXPECT_EQ(s->schemasFolder, QStringLiteral("/opt/pdv/Schemas"));
        EXPECT_EQ(s->state, QStringLiteral("RJ"));
        EXPECT_DOUBLE_EQ(s->approximateTaxPercent, 31.45);
        EXPECT_EQ(s->programVersion, QStringLiteral("1.2.3"));
        // The workstation's own payment codes come through unchanged, with no entries added to the
        // map.
        EXPECT_EQ(s->paymentCodes, (QMap<int, int>{{7, 17}}));
        // ASSERT and not EXPECT, as the next lines read through the optional.
        ASSERT_TRUE(s->technicalResponsible.has_value());
        EXPECT_EQ(s->technicalResponsible->CNPJ, QStringLiteral("11444777000161"));
        EXPECT_EQ(s->technicalResponsible->email, QStringLiteral("suporte@example.com"));
    }
}

} // namespace
} // namespace pdv::test
