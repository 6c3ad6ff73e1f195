/*
 * Follows errors through a started system module, from the report to the dialog, the outcome, the
 * program end and the log file. Most errors are built by hand and passed to the connection's
 * report(), while one comes from a real duplicate insert. Database errors and other exceptions
 * share the same daily log, whose file is chosen by the fixture's clock. The clock and the names
 * set in SetUp are therefore part of the expected log text.
 */
#include "SistemaFixture.h"

#include "platform/db/GdsCodes.h"

#include <QFile>

namespace pdv::test {
namespace {

class ErrorHandlingTest : public SistemaFixture {
protected:
    void SetUp() override
    {
        SistemaFixture::SetUp();
        ASSERT_TRUE(start());
        // These three names appear in the head line of a log entry, which the log test compares as
        // text.
        sistema->ModuleName = QStringLiteral("PDV");
        sistema->CurrentFormName = QStringLiteral("frmPDV");
        sistema->CurrentUserName = QStringLiteral("CAIXA 1");
    }

    // Carries one code and two message lines. The log test counts on those two lines when it
    // checks the length of an entry.
    DbError error(long code)
    {
        DbError e;
        e.code = code;
        e.codes = {code};
        e.messages << QStringLiteral("engine line 1") << QStringLiteral("engine line 2");
        return e;
    }

    // Reads the log of the day the clock shows at the time of the call, so it must be called
    // before a test moves on to the next day. A file that can't be opened gives an empty text,
    // which then fails the line count.
    QString logText()
    {
        QFile f(sistema->errorLog().fileFor(clock.now().date()));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(ErrorHandlingTest, EachCodeShowsItsMessageAndEndsOrGoesOn)
{
    const QString dbName = db->path();
    // Where ends is true, the outcome must be EndProgram with exactly one exit request; where it
    // is false, the program goes on and no exit is requested.
    struct Case {
        long code;
        const char* message;
        bool ends;
    } cases[] = {
        {335544333, "O banco de dados parece estar inconsistente.\r\rPor favor, contacte o administrador do sistema.", true},
        {335544335, "O banco de dados parece estar corrompido.\r\rPor favor, contacte o administrador do sistema.", true},
        {335544336, "Este registro está em uso por outro usuário. Clique OK para continuar", false},
        {335544345, "Ocorreu uma atualização simultânea de registro.", false},
        {335544375, "Servidor de banco de dados Firebird não disponível.\rPor favor, contacte o administrador do sistema.", true},
        {335544404, "O banco de dados está corrompido.\r\rPor favor, contacte o administrador do sistema.", true},
        {335544466, "Houve uma violação de integridade no sistema. Não é possível realizar esta operação.", false},
        {335544665, "Não é possível confirmar um registro duplicado. Clique OK para continuar", false},
        {335544704, "O endereço IP do servidor especificado no arquivo INI não foi encontrado.\r\rPor favor, contacte o administrador da rede.", true},
        {335544721, nullptr, true},
        {335544999, "Ocorreu uma inconsistência ao realizar esta operação.\r\rA execução do sistema será interrompida neste momento.\r\rPor favor, comunique esta ocorrência ao administrador do sistema.", true},
    };
    for (const Case& c : cases) {
        // Dialog texts and exit requests add up over calls, so both are cleared before each code.
        dialogs.clear();
        exit.requests = 0;
        const ErrorOutcome outcome = sistema->connection().report(error(c.code));
        // A null message marks the one text that contains the database path, which is known only
        // at run time.
        const QString expected = c.message ? QString::fromUtf8(c.message)
                                           : QStringLiteral("Não foi possível conectar ao banco:") + dbName
                                                 + QStringLiteral("\r\rPor favor, contacte o administrador da rede.");
        EXPECT_EQ(dialogs.texts(), QStringList{expected}) << c.code;
        EXPECT_EQ(outcome == ErrorOutcome::EndProgram, c.ends) << c.code;
        EXPECT_EQ(exit.requests, c.ends ? 1 : 0) << c.code;
    }
}

TEST_F(ErrorHandlingTest, ADuplicateOnPostIsShownAndTheWindowGoesOn)
{
    // A dataset on the same connection, so its failed post reaches the same error handling as the
    // errors reported by hand.
    Dataset groups(sistema->connection());
    groups.setSql(QStringLiteral("SELECT * FROM SIS_GRUPOS"));
    groups.setUpdateTable(QStringLiteral("SIS_GRUPOS"), {QStringLiteral("ID_GRUPO")});
    ASSERT_TRUE(groups.open());
    // Start has seeded one group, so there is a key to copy, and inserting it again must break the
    // key.
    const int existing = groups.field(QStringLiteral("ID_GRUPO")).asInteger();
    ASSERT_TRUE(groups.append());
    groups.field(QStringLiteral("ID_GRUPO")).setInteger(existing);
    groups.field(QStringLiteral("ID_USUARIO")).setInteger(1);
    EXPECT_FALSE(groups.post());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Não é possível confirmar um registro duplicado. Clique OK para continuar")});
    EXPECT_EQ(exit.requests, 0);
    // The failed post keeps the record in insert state, so the typed values are still there to
    // correct or cancel.
    EXPECT_EQ(groups.state(), Dataset::State::Insert);
}

TEST_F(ErrorHandlingTest, ALostConnectionAsksToReconnect)
{
    dialogs.answer(Dialogs::Answer::Yes);
    EXPECT_EQ(sistema->connection().report(error(gds::ConnectionLost)), ErrorOutcome::Continue);
    EXPECT_EQ(exit.requests, 0);
    EXPECT_TRUE(sistema->connection().isOpen());
    // A real query shows that the connection is usable after the reconnection and not just marked
    // as open. The one user is the seeded one.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SIS_USUARIOS")), 1);

    dialogs.answer(Dialogs::Answer::No);
    EXPECT_EQ(sistema->connection().report(error(gds::ConnectionLost)), ErrorOutcome::EndProgram);
    EXPECT_EQ(exit.requests, 1);
    // The dialogs were not cleared in between, so both questions are in the list.
    EXPECT_EQ(dialogs.texts(), QStringList(2, QStringLiteral("A conexão com o banco de dados foi perdida. Deseja reconectar?")));
}

TEST_F(ErrorHandlingTest, ErrorsOfOneDayShareOneLogFileOfFivePartEntries)
{
    sistema->connection().report(error(gds::UniqueKeyViolation));
    // 65 seconds move the time from 10:30:00 to 10:31:05, which tells the two entries apart.
    clock.setNow(clock.now().addSecs(65));
    sistema->exceptionHandler().handle(QStringLiteral("Access violation"));
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("\rAccess violation\r"));

    // The computer's name differs between machines, so the head line is checked only up to that
    // point and then again from the user's name.
    const QString expectedHead = QStringLiteral(" - Módulo: PDV - Formulário: frmPDV - Versão: %1 - Computador: ")
                                     .arg(sistema->ProgramVersion);
    // An entry is an empty line, the head, another empty line, the message lines and a rule. The
    // first takes indexes 0 to 5 with its two message lines, the second 6 to 10 with one, and
    // index 11 is the empty text after the last line break.
    const QStringList lines = logText().split(QLatin1Char('\n'));
    const QString rule(82, QLatin1Char('='));
    ASSERT_EQ(lines.size(), 12); // entries of six and five lines, and the end of the file
    EXPECT_EQ(lines[0], QString());
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("15/12/2026 10:30:00") + expectedHead)) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" - Usuário: CAIXA 1")));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], QStringLiteral("engine line 1"));
    EXPECT_EQ(lines[4], QStringLiteral("engine line 2"));
    EXPECT_EQ(lines[5], rule);
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral("15/12/2026 10:31:05")));
    EXPECT_EQ(lines[9], QStringLiteral("Access violation"));
    EXPECT_EQ(lines[10], rule);

    // The next day writes a file of its own.
    clock.setNow(clock.now().addDays(1));
    sistema->exceptionHandler().handle(QStringLiteral("outro"));
    EXPECT_TRUE(QFile::exists(sistema->errorLog().fileFor(QDate(2026, 12, 16))));
}

} // namespace
} // namespace pdv::test
