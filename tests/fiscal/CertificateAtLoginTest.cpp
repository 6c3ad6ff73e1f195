/*
 * Checks the login's certificate step on days counted from the test certificate's own expiry date.
 * The fixture reads that date through the certificate store and puts a manual clock in place of
 * the program's. The step gets two callbacks: one stands in for running the modal window and
 * records its notice, the other records progress texts. The tests then compare these records with
 * what the chosen day calls for.
 */
#include "NfceSaleFixture.h"

#include "fiscal/CertificateExpiryCheck.h"
#include "fiscal/frmVerificarCertificado.h"

#include "platform/nfe/CertificateStore.h"
#include "platform/text/ManualClock.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace pdv::test {

// The login's certificate step with the test certificate, the clock set
// relative to its expiry.
class CertificateAtLoginTest : public NfceNoteFixture {
protected:
    void SetUp() override
    {
        NfceNoteFixture::SetUp();
        // A return inside the base set-up does not stop this override, so a skip or failure there
        // is looked for here.
        if (IsSkipped() || HasFatalFailure())
            return;
        note = settings(NfeLayout::V310);
        const CertificateExpiry read = CertificateStore(note.certificateFolder)
                                           .expiryDate(note.certificateSerial, note.certificatePassword);
        ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
        expiry = read.date;
        Clock::setInstance(&clock);
    }

    void TearDown() override
    {
        // The installed clock is a member of this fixture, so it is withdrawn before the fixture
        // is destroyed.
        Clock::setInstance(nullptr);
        NfceNoteFixture::TearDown();
    }

    // Runs the step on `daysAfterExpiry`; `close` answers the window.
    void runOn(int daysAfterExpiry, const std::function<void(frmVerificarCertificado&)>& close)
    {
        clock.setNow(QDateTime(expiry.addDays(daysAfterExpiry), QTime(9, 0)));
        CertificateExpiryCheck::atLogin(
            modules, note,
            [&](QDialog& dialog) {
                auto* window = qobject_cast<frmVerificarCertificado*>(&dialog);
                // ASSERT_NE returns void and cannot stand in a lambda that returns int, hence the
                // explicit early return.
                EXPECT_NE(window, nullptr);
                if (!window)
                    return int(QDialog::Rejected);
                shown << window->lblAviso()->text();
                close(*window);
                return window->result();
            },
            nullptr, [this](const QString& text) { progress << text; });
    }

    static void closeByTitleBar(frmVerificarCertificado& w) { w.reject(); }
    static void closeWithFechar(frmVerificarCertificado& w) { w.btnFechar()->click(); }

    ManualClock clock;
    NfceNoteSettings note;
    QDate expiry;
    QStringList shown;
    QStringList progress;
};

TEST_F(CertificateAtLoginTest, TenDaysAheadAndTenOrFortyDaysPastAreAnnouncedAndTheTitleBarSendsNothing)
{
    const QString date = expiry.toString(QStringLiteral("dd/MM/yyyy"));
    const struct {
        int daysAfterExpiry;
        QString text;
    } cases[] = {
        {-10, QStringLiteral("Atenção: O Certificado Digital\nirá expirar em ") + date},
        {10, QStringLiteral("Atenção: O Certificado Digital\nexpirou em ") + date},
        {40, QStringLiteral("Atenção: O Certificado Digital\nexpirou em ") + date},
        {-30, QString()},  // 30 days away: not yet
    };
    for (const auto& c : cases) {
        // The records outlive a row, so they are emptied first. The row with no text expects an
        // empty list, meaning that no window opened at all.
        shown.clear();
        runOn(c.daysAfterExpiry, closeByTitleBar);
        EXPECT_EQ(shown, c.text.isEmpty() ? QStringList() : QStringList{c.text}) << c.daysAfterExpiry;
    }
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

TEST_F(CertificateAtLoginTest, FecharAsksForANewCertificateAndSaysWhenTheMailCouldNotGo)
{
    // The point of sale has no mail server: the request cannot leave.
    runOn(-10, closeWithFechar);

    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(progress, (QStringList{QStringLiteral("Solicitando certificado por email..."), QString()}));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Falha ao enviar a solicitação")});
}

TEST_F(CertificateAtLoginTest, NoSerialNumberMeansNoCheck)
{
    note.certificateSerial.clear();
    // Ten days past expiry opens the window in the first test, so here only the missing serial can
    // keep it shut.
    runOn(10, closeByTitleBar);
    EXPECT_TRUE(shown.isEmpty());
}

} // namespace pdv::test
