/*
 * Checks the voiding of unused NFC-e numbers, from the rules up to the windows. Three plain tests
 * cover the search for holes, the reading of the authority's answer and the certificate warning.
 * The fixture then inserts sales, opens the voiding window and runs its actions against a local
 * authority, whose recorded requests show what was really sent. Replies and dialog answers are
 * queued before an action starts, because the action consumes them as it runs.
 */
#include "NfceWindowFixture.h"

#include "fiscal/CertificateExpiryCheck.h"
#include "fiscal/NfceNumberHoles.h"
#include "fiscal/NfceVoidingVerdict.h"
#include "fiscal/frmInutilizarNotas.h"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QSignalSpy>

namespace pdv::test {

TEST(NfceNumberHolesTest, TheHolesAreTheNumbersBetweenTheUsedOnes)
{
    // Holes lie strictly between the lowest and highest used number: with 1, 2, 5 and 8 these are
    // 3 and 4, then 6 and 7. Nothing below 1 or above 8 is offered, so fewer than two distinct
    // numbers give no holes.
    const struct {
        QList<int> used;
        QList<int> holes;
    } cases[] = {
        {{1, 2, 5, 8}, {3, 4, 6, 7}},
        {{8, 1, 5, 2, 5}, {3, 4, 6, 7}},  // order and repeats do not matter
        {{7}, {}},                        // a single sale: nothing between
        {{}, {}},
        {{10, 11, 12}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NfceNumberHoles::between(c.used), c.holes);
}

TEST(NfceVoidingVerdictTest, TheStatusCodeAloneDecides)
{
    using Kind = NfceVoidingVerdict::Kind;
    // 206, 256 and 563 are worded as rejections but count as voided, since they report a voiding
    // that is already there. 241 means the number was used, so it stays not voided. 656 has a kind
    // of its own because it has to stop a whole pass and not just one number.
    const struct {
        int cStat;
        const char* motive;
        Kind kind;
    } cases[] = {
        {102, "Inutilizacao de numero homologado", Kind::Voided},
        {206, "Rejeicao: NF-e ja esta inutilizada na Base de dados da SEFAZ", Kind::Voided},
        {256, "Rejeicao: Uma NF-e da faixa ja esta inutilizada na Base de dados da SEFAZ", Kind::Voided},
        {563, "Rejeicao: Ja existe pedido de Inutilizacao com a mesma faixa de inutilizacao", Kind::Voided},
        {241, "Rejeicao: Um numero da faixa ja foi utilizado", Kind::NotVoided},
        {297, "Rejeicao: Assinatura difere do calculado", Kind::NotVoided},
        {215, "Rejeicao: Falha no schema XML", Kind::NotVoided},
        {656, "Rejeicao: Consumo Indevido", Kind::Overused},
    };
    for (const auto& c : cases) {
        NfeWebServiceResult answer;
        answer.cStat = c.cStat;
        answer.xMotivo = QString::fromLatin1(c.motive);
        const NfceVoidingVerdict verdict = NfceVoidingVerdict::of(answer);
        EXPECT_EQ(verdict.kind, c.kind) << c.cStat;
        // The reason keeps the code, so the text shown to the operator names the answer that
        // decided.
        EXPECT_TRUE(verdict.reason.contains(QString::number(c.cStat))) << verdict.reason.toStdString();
    }
    // A call that failed brings no status code, so the failure alone has to lead to NoAnswer and
    // must not be read as a refusal.
    NfeWebServiceResult cut;
    cut.failure = NfeWebServiceFailure::CouldNotConnect;
    cut.message = QStringLiteral("Sem conexão");
    EXPECT_EQ(NfceVoidingVerdict::of(cut).kind, Kind::NoAnswer);
}

// An expired certificate is announced however long ago it expired.
TEST(CertificateExpiryCheckTest, TheWarningCoversTheNextThirtyDaysAndEveryExpiredCertificate)
{
    const QDate today(2026, 12, 15);
    // The warning covers 0 to 29 days ahead: 15/12/2026 plus 29 days is 13/01/2027 and still
    // warns, while 30 days is silent. Expiry today is still worded as future. Past dates have no
    // lower limit among the cases, 40 days back giving 05/11/2026.
    const struct {
        int days; // expiry relative to today
        const char* text;
    } cases[] = {
        {10, "Atenção: O Certificado Digital\nirá expirar em 25/12/2026"},
        {0, "Atenção: O Certificado Digital\nirá expirar em 15/12/2026"},
        {29, "Atenção: O Certificado Digital\nirá expirar em 13/01/2027"},
        {30, ""},
        {-10, "Atenção: O Certificado Digital\nexpirou em 05/12/2026"},
        {-40, "Atenção: O Certificado Digital\nexpirou em 05/11/2026"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CertificateExpiryCheck::warning(today.addDays(c.days), today), QString::fromUtf8(c.text)) << c.days;
}

// The voiding window and the NFC-e window's single voiding against the
// local authority.
class NumberVoidingTest : public NfceWindowTest {
protected:
    // A fiscal sale dated `day` numbered `number` with the NFC-e columns given.
    void addSale(int number, const QString& protocol, const QString& key, const QString& state = QStringLiteral("E"))
    {
        // The sale code comes from the key sequence and is independent of the NFC-e number, which
        // is padded to five digits: 5 is stored as 00005. An empty protocol or key is stored as
        // NULL. The fixed date lies inside the period that openVoiding sets.
        const int id = sistema->NextKey(QStringLiteral("STR_VENDAS"));
        ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"),
                           {{"ID_VENDA", id},
                            {"CD_VENDA", QString::number(id)},
                            {"TP_VENDA", QStringLiteral("C")},
                            {"TP_SITUACAO", state},
                            {"DT_VENDA", QDateTime(QDate(2026, 12, 10), QTime(0, 0))},
                            {"CD_NFCE", QStringLiteral("%1").arg(number, 5, 10, QLatin1Char('0'))},
                            {"CD_NFE_PROTOCOLO", protocol.isEmpty() ? QVariant() : QVariant(protocol)},
                            {"CD_NFE_CHAVE", key.isEmpty() ? QVariant() : QVariant(key)}}));
    }

    std::unique_ptr<frmInutilizarNotas> openVoiding()
    {
        auto w = std::make_unique<frmInutilizarNotas>(modules, *service);
        // Zero pauses keep the tests fast. The 3 bounds the attempts for one number, which the
        // test with lost replies counts.
        w->pass().pacing = {std::chrono::milliseconds(0), std::chrono::milliseconds(0), 3};
        w->dtpInicio()->setDate(QDate(2026, 12, 1));
        w->dtpFim()->setDate(QDate(2026, 12, 31));
        return w;
    }

    // The spy is created before the action because the action may finish before it returns. That
    // signal is looked for first, since wait() notices only later ones. An action that ends
    // without the signal makes this wait 60 seconds and return false.
    bool run(frmInutilizarNotas& w, void (frmInutilizarNotas::*action)())
    {
        QSignalSpy finished(&w, &frmInutilizarNotas::voidingFinished);
        (w.*action)();
        return !finished.isEmpty() || finished.wait(60000);
    }

    // The voiding requests the authority received: "mod serie nNFIni nNFFin".
    QStringList voidingRequests() const
    {
        QStringList seen;
        for (const SefazRequest& r : server->requests()) {
            if (!r.path.endsWith(QStringLiteral("NfeInutilizacao")))
                continue;
            // Takes the text between the first plain opening tag of that name and the next '<', so
            // <serie>1</serie> gives 1. The tag must be in the body and have no attributes.
            const auto field = [&r](const char* name) {
                const QByteArray open = QByteArray("<") + name + '>';
                const qsizetype start = r.body.indexOf(open) + open.size();
                return QString::fromUtf8(r.body.mid(start, r.body.indexOf('<', start) - start));
            };
            seen << QStringLiteral("%1 %2 %3 %4").arg(field("mod"), field("serie"), field("nNFIni"), field("nNFFin"));
        }
        return seen;
    }

    // Skipping empty parts makes an empty box an empty list; a plain split would return one empty
    // string.
    static QStringList lines(const QPlainTextEdit* list)
    {
        return list->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(NumberVoidingTest, SelecionarOffersTheHolesButNeverTheNumberOfANoteThatLeftTheCounter)
{
    const QString key = QStringLiteral("33261211222333000181650010000000061000000066");
    addSale(1, QStringLiteral("333260000000001"), QStringLiteral("K1"));
    addSale(2, QStringLiteral("333260000000002"), QStringLiteral("K2"));
    addSale(5, QStringLiteral("333260000000005"), QStringLiteral("K5"));
    addSale(8, QStringLiteral("333260000000008"), QStringLiteral("K8"), QStringLiteral("X"));
    addSale(6, {}, key);                            // offline, not yet transmitted
    addSale(4, {}, {}, QStringLiteral("A"));        // rejected issue: still a hole
    auto w = openVoiding();

    w->Selecionar();

    // The used numbers are 1, 2, 5, 6 and 8. 8 counts although its sale is cancelled, and 6 counts
    // through its key alone, without a protocol. 4 has neither, so it is offered along with 3 and
    // 7.
    EXPECT_EQ(lines(w->lstNumeros()), (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("7")}));
}

TEST_F(NumberVoidingTest, EachListedNumberIsVoidedAsModel65AndAUsedOneGoesToTheNotVoidedList)
{
    ringUpCashSale(); // NFC-e 00042, authorised below
    ASSERT_TRUE(issue());
    auto w = openVoiding();
    // 42 already belongs to the note just issued, between two free numbers, so the pass must get
    // past a refusal to reach 43.
    w->lstNumeros()->setPlainText(QStringLiteral("41\n42\n43"));

    ASSERT_TRUE(run(*w, &frmInutilizarNotas::Inutilizar));

    EXPECT_EQ(lines(w->lstInutilizadas()), (QStringList{QStringLiteral("41"), QStringLiteral("43")}));
    const QStringList notVoided = lines(w->lstNaoInutilizadas());
    ASSERT_EQ(notVoided.size(), 1);
    EXPECT_TRUE(notVoided.first().startsWith(QStringLiteral("42 - 241"))) << notVoided.first().toStdString();
    // A number leaves this list once it has a verdict, whether voided or refused, so what remains
    // is what is still to be done.
    EXPECT_TRUE(lines(w->lstNumeros()).isEmpty());
    // Each number is a range of its own, with equal start and end. The refused 42 is asked once
    // and not repeated.
    EXPECT_EQ(voidingRequests(), (QStringList{QStringLiteral("65 1 41 41"), QStringLiteral("65 1 42 42"),
                                              QStringLiteral("65 1 43 43")}));
    EXPECT_TRUE(w->edtRetorno()->toPlainText().contains(QStringLiteral("<cStat>102</cStat>")));
}

TEST_F(NumberVoidingTest, ConsumoIndevidoStopsThePassAndNothingMoreIsAsked)
{
    auto w = openVoiding();
    w->lstNumeros()->setPlainText(QStringLiteral("10\n11\n12"));
    server->queue(SefazReply::reject(656, QStringLiteral("Rejeicao: Consumo Indevido")));

    ASSERT_TRUE(run(*w, &frmInutilizarNotas::Inutilizar));

    EXPECT_EQ(voidingRequests().size(), 1);
    // 10 stays listed with the two numbers that were not sent, because 656 says nothing about the
    // number itself. The pass can be started again later from the same list.
    EXPECT_EQ(lines(w->lstNumeros()), (QStringList{QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12")}));
    EXPECT_TRUE(lines(w->lstInutilizadas()).isEmpty());
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("656"))) << dialogs.lastText().toStdString();
}

TEST_F(NumberVoidingTest, AnAuthorityThatDoesNotAnswerEndsThePassAfterTheBoundedAttempts)
{
    auto w = openVoiding();
    w->lstNumeros()->setPlainText(QStringLiteral("10\n11"));
    for (int i = 0; i < 3; ++i)
        server->queue(SefazReply::lost());

    ASSERT_TRUE(run(*w, &frmInutilizarNotas::Inutilizar));

    // All three attempts go to the first number. A pass that moved on to 11, or tried 10 a fourth
    // time, would raise this count.
    EXPECT_EQ(server->requests().size(), 3);
    EXPECT_EQ(lines(w->lstNumeros()), (QStringList{QStringLiteral("10"), QStringLiteral("11")}));
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("A inutilização foi interrompida"))) << dialogs.lastText().toStdString();
}

TEST_F(NumberVoidingTest, ALineThatIsNotANumberSendsNothing)
{
    auto w = openVoiding();
    w->lstNumeros()->setPlainText(QStringLiteral("10\nabc"));
    // Called directly because a refused list starts no pass to wait for. The valid 10 is not sent
    // either: the whole list is checked before the first request.
    w->Inutilizar();
    EXPECT_FALSE(w->isBusy());
    EXPECT_TRUE(server->requests().isEmpty());
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("'abc'")));
}

TEST_F(NumberVoidingTest, TheRangeGoesInOneRequestAndItsAnswerIsShown)
{
    auto w = openVoiding();
    w->edtNumeroInicial()->setText(QStringLiteral("20"));
    w->edtNumeroFinal()->setText(QStringLiteral("25"));

    ASSERT_TRUE(run(*w, &frmInutilizarNotas::InutilizarFaixa));

    // Six numbers, 20 to 25, travel as one request, unlike the list, which sends one request per
    // number.
    EXPECT_EQ(voidingRequests(), QStringList{QStringLiteral("65 1 20 25")});
    EXPECT_TRUE(w->edtRetorno()->toPlainText().contains(QStringLiteral("<cStat>102</cStat>")));
}

// The NFC-e window's "Inutilizar Nota Fiscal" voids the sale's NFC-e number
// (not its sale code) as model 65, and only for a sale whose note never left.
TEST_F(NumberVoidingTest, TheSingleVoidingVoidsTheSalesNfceNumberAndRefusesAnIssuedSale)
{
    ringUp({{"CD_NFCE", QStringLiteral("00057")}, {"TP_SITUACAO", QStringLiteral("A")}},
           {{rice, 1, 10.0, 10.0, {{"TX_UNIDADE", QStringLiteral("UN")}}}}, {{Cash, 10.0}});
    // Guards the test itself: if the sale code were also 57, the request could not show which of
    // the two numbers was voided.
    ASSERT_NE(store->tblVendas.field(QStringLiteral("CD_VENDA")).asString().toInt(), 57);
    QSignalSpy done(window.get(), &movVendasPdvNFCe::voidingFinished);
    dialogs.answer(Dialogs::Answer::Yes); // the waiting sale's warning
    dialogs.type(QStringLiteral("Numero pulado por falha no sistema"));

    window->mnuInutilizarClick();
    ASSERT_TRUE(done.wait(60000));

    EXPECT_EQ(voidingRequests(), QStringList{QStringLiteral("65 1 57 57")});
    EXPECT_EQ(saleRow()[0].toString(), QStringLiteral("I"));
    EXPECT_TRUE(window->output().join(u'|').contains(QStringLiteral("homologado"))) << window->output().join(u'|').toStdString();

    // Issued: refused before anything is asked.
    ringUpCashSale();
    ASSERT_TRUE(issue());
    // Issuing has already sent requests, so the count is taken here and compared after the
    // refusal. The dialogs are cleared for the same reason: the single text left must be the
    // refusal.
    const qsizetype before = server->requests().size();
    dialogs.clear();
    window->mnuInutilizarClick();
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.lastText().contains(QStringLiteral("foi emitida"))) << dialogs.lastText().toStdString();
    EXPECT_EQ(server->requests().size(), before);
    EXPECT_EQ(saleRow()[0].toString(), QStringLiteral("E"));
}

} // namespace pdv::test
