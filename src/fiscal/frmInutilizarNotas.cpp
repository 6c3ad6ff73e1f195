/*
 * Asks the authority to void note numbers, either a list handled one by one or a range in one
 * request. For the list, Selecionar fills m_numbers with the holes found between two dates,
 * Inutilizar checks the text and starts m_pass, and the pass's signals move each answered number
 * into m_voided or m_notVoided. The range goes straight to the service and its answer is shown in
 * m_answer. m_busy keeps one way from starting while the other runs; passFinished or the range's
 * callback releases it.
 */
#include "fiscal/frmInutilizarNotas.h"

#include "fiscal/NfceNumberHoles.h"
#include "fiscal/NfceNumberVoiding.h"
#include "fiscal/NfceService.h"
#include "fiscal/NfceVoidingVerdict.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "platform/text/Clock.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <optional>

namespace pdv {

namespace {

// The numbers of the list, one a line (blank lines skipped); nullopt, with
// the message shown, at the first line that is not a number.
std::optional<QList<int>> listedNumbers(const QPlainTextEdit* list)
{
    // All or nothing: a bad line discards the numbers before it. "12", a blank line and " 15 "
    // give 12 and 15, while "abc", "0", "-3" or a number too large for int stops the reading.
    // Blank text gives an empty list without a message.
    QList<int> numbers;
    for (const QString& line : list->toPlainText().split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        bool ok = false;
        const int n = line.trimmed().toInt(&ok);
        if (!ok || n <= 0) {
            Dialogs::instance().message(QStringLiteral("'%1' não é um número de nota válido.").arg(line.trimmed()),
                                        Dialogs::Kind::Error);
            return std::nullopt;
        }
        numbers << n;
    }
    return numbers;
}

// Unlike in listedNumbers, a blank text is an error here and shows the message.
std::optional<int> typedNumber(const QLineEdit* edit)
{
    bool ok = false;
    const int n = edit->text().trimmed().toInt(&ok);
    if (ok && n > 0)
        return n;
    Dialogs::instance().message(QStringLiteral("'%1' não é um número de nota válido.").arg(edit->text().trimmed()),
                                Dialogs::Kind::Error);
    return std::nullopt;
}

QPlainTextEdit* list(QWidget* parent, const char* name, bool readOnly)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    return edit;
}

} // namespace

frmInutilizarNotas::frmInutilizarNotas(DataModules& modules, NfceService& service, QWidget* parent)
    : mstMaster(*modules.sistema, QStringLiteral("frmInutilizarNotas"), parent)
    , m_modules(modules)
    , m_service(service)
    , m_pass(modules, service, this)
    , m_from(new QDateEdit(body()))
    , m_to(new QDateEdit(body()))
    , m_numbers(list(body(), "lstNumeros", false))
    , m_answer(list(body(), "edtRetorno", true))
    , m_voided(list(body(), "lstInutilizadas", true))
    , m_notVoided(list(body(), "lstNaoInutilizadas", true))
    , m_first(new QLineEdit(body()))
    , m_last(new QLineEdit(body()))
    , m_select(new QPushButton(QStringLiteral("Selecionar"), body()))
    , m_void(new QPushButton(QStringLiteral("Inutlizar"), body()))
    , m_voidRange(new QPushButton(QStringLiteral("Inutilizar Faixa"), body()))
    , m_copyVoided(new QPushButton(QStringLiteral("Copiar"), body()))
    , m_copyNotVoided(new QPushButton(QStringLiteral("Copiar"), body()))
{
    setWindowTitle(QStringLiteral("Inutilizar Notas Não Emitidas"));
    const QDate today = Clock::instance().today();
    for (QDateEdit* date : {m_from, m_to}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        date->setDate(today);
    }
    auto* verify = new QPushButton(QStringLiteral("Verificar"), body());

    auto* range = new QGroupBox(QStringLiteral(" Inutilizar Por Faixa "), body());
    auto* rangeLayout = new QGridLayout(range);
    rangeLayout->addWidget(new QLabel(QStringLiteral("Número Inicial"), range), 0, 0);
    rangeLayout->addWidget(m_first, 1, 0);
    rangeLayout->addWidget(new QLabel(QStringLiteral("Número Final"), range), 0, 1);
    rangeLayout->addWidget(m_last, 1, 1);
    rangeLayout->addWidget(m_voidRange, 1, 2);

    auto* grid = new QGridLayout;
    grid->addWidget(m_from, 0, 0);
    grid->addWidget(m_to, 0, 1);
    grid->addWidget(m_select, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Número"), body()), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Inutilizadas"), body()), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Não inutilizadas"), body()), 1, 2);
    grid->addWidget(m_numbers, 2, 0);
    grid->addWidget(m_voided, 2, 1);
    grid->addWidget(m_notVoided, 2, 2);
    grid->addWidget(m_void, 3, 0);
    grid->addWidget(m_copyVoided, 3, 1);
    grid->addWidget(m_copyNotVoided, 3, 2);
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("Retorno"), body()));
    layout->addWidget(m_answer);
    layout->addWidget(range);
    layout->addWidget(verify);

    connect(m_select, &QPushButton::clicked, this, &frmInutilizarNotas::Selecionar);
    connect(m_void, &QPushButton::clicked, this, &frmInutilizarNotas::Inutilizar);
    connect(m_voidRange, &QPushButton::clicked, this, &frmInutilizarNotas::InutilizarFaixa);
    connect(m_copyVoided, &QPushButton::clicked, this, [this] { copyAll(m_voided); });
    connect(m_copyNotVoided, &QPushButton::clicked, this, [this] { copyAll(m_notVoided); });
    connect(&m_pass, &NfceVoidingPass::answered, m_answer, &QPlainTextEdit::setPlainText);
    connect(&m_pass, &NfceVoidingPass::numberDone, this, &frmInutilizarNotas::numberDone);
    connect(&m_pass, &NfceVoidingPass::finished, this, &frmInutilizarNotas::passFinished);
    m_numbers->setFocus();
}

void frmInutilizarNotas::Selecionar()
{
    // Cleared first, so a failed search leaves the list empty rather than filled with numbers from
    // other dates.
    m_numbers->clear();
    const std::optional<QList<int>> holes =
        NfceNumberHoles::find(m_modules.sistema->connection(), m_from->date(), m_to->date());
    if (!holes)
        return;
    QStringList lines;
    for (int n : *holes)
        lines << QString::number(n);
    m_numbers->setPlainText(lines.join(QLatin1Char('\n')));
}

void frmInutilizarNotas::Inutilizar()
{
    if (m_busy)
        return;
    const std::optional<QList<int>> numbers = listedNumbers(m_numbers);
    if (!numbers || numbers->isEmpty())
        return;
    // One number a line, in the order asked: each answer takes the first.
    QStringList lines;
    for (int n : *numbers)
        lines << QString::number(n);
    // Rewriting the list drops blank lines, so the first line is the next number awaited;
    // numberDone would remove a blank first line in place of the number.
    m_numbers->setPlainText(lines.join(QLatin1Char('\n')));
    // Busy is set before start: if the pass ended inside start, the reverse order would lock the
    // window after passFinished had released it.
    setBusy(true);
    m_pass.start(*numbers);
}

void frmInutilizarNotas::numberDone(int number, bool voided, const QString& reason)
{
    // The first line is the number just asked: it leaves the list.
    QTextCursor first(m_numbers->document()->firstBlock());
    first.select(QTextCursor::BlockUnderCursor);
    // Taking the line break too closes the gap: "12" over "15" becomes "15" alone. Otherwise an
    // empty line would stay on top and the next answer would remove that instead of 15. On the
    // last line there is no further character and the move does nothing.
    first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    first.removeSelectedText();
    if (voided)
        m_voided->appendPlainText(QString::number(number));
    else
        m_notVoided->appendPlainText(QStringLiteral("%1 - %2").arg(number).arg(reason));
}

void frmInutilizarNotas::passFinished(const QString& error)
{
    // Numbers that numberDone did not take out are still in m_numbers, so after an interruption
    // Inutilizar can be pressed again for the rest.
    setBusy(false);
    if (!error.isEmpty())
        Dialogs::instance().message(QStringLiteral("A inutilização foi interrompida: %1").arg(error),
                                    Dialogs::Kind::Error);
    // Sent after an interruption too, since some numbers may have been voided by then.
    emit voidingFinished();
}

void frmInutilizarNotas::InutilizarFaixa()
{
    if (m_busy)
        return;
    const std::optional<int> first = typedNumber(m_first);
    // The last number is read only when the first is valid, so at most one message is shown.
    const std::optional<int> last = first ? typedNumber(m_last) : std::nullopt;
    if (!first || !last)
        return;
    setBusy(true);
    const NfceNumberVoiding voiding(m_modules, m_service.settings());
    m_service.startSignedRequest(
        voiding.request(*first, *last, NfceNumberVoiding::HoleJustification, NfceNumberVoiding::NormalSeries),
        NfeService::Inutilizacao, this, [this](const NfeWebServiceResult& answer) {
            // The answer's XML is shown as it came, or the message when there is no XML; the two
            // result lists belong to the pass and stay as they are.
            m_answer->setPlainText(answer.answerXml.isEmpty() ? answer.message : QString::fromUtf8(answer.answerXml));
            setBusy(false);
            emit voidingFinished();
        });
}

void frmInutilizarNotas::setBusy(bool busy)
{
    // The flag stops calls to Inutilizar and InutilizarFaixa that do not come from the disabled
    // buttons. Disabling m_numbers keeps the user from editing it during a pass, which numberDone
    // relies on when it removes the first line without comparing it; changes made by code still
    // work on a disabled widget.
    m_busy = busy;
    for (QWidget* w : std::initializer_list<QWidget*>{m_select, m_void, m_voidRange, m_numbers})
        w->setEnabled(!busy);
}

void frmInutilizarNotas::copyAll(QPlainTextEdit* list)
{
    // Selecting only highlights what is copied; the clipboard gets the whole text, and an empty
    // list replaces its content with an empty text.
    list->selectAll();
    QApplication::clipboard()->setText(list->toPlainText());
}

} // namespace pdv
