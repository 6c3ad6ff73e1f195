#include "../gui/GuiFixture.h"

#include "reports/ReportDesignCanvas.h"
#include "reports/ReportLayoutStore.h"
#include "reports/ReportPreview.h"
#include "reports/ReportPropertyPanel.h"
#include "reports/frmEditarRelatorio.h"
#include "reports/frmVisualizarRelatorio.h"

#include "platform/report/ReportMemoryTable.h"
#include "platform/ui/PanelStatusBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QToolButton>

namespace pdv::test {
namespace {

using Band = ReportBandRef::Kind;
const ReportBandRef Title{Band::Title};
const ReportBandRef Detail{Band::Detail};
const ReportBandRef Summary{Band::Summary};

const QString TemplateName = QStringLiteral("Relação de Clientes");
const QString OriginalTitle = QStringLiteral("Título original");
const QString SummaryText = QStringLiteral("Fim do relatório");
const QString QuestionText = QStringLiteral("O layout do relatório foi alterado. Deseja salvar as alterações?");

// A4, 10 mm margins: a title, one detail band per customer, a summary.
ReportLayout builtInLayout()
{
    ReportLayout layout;
    layout.name = TemplateName;
    const auto text = [](const QString& value, const QRectF& rect) {
        ReportElement element;
        element.text = value;
        element.rect = rect;
        return element;
    };
    layout.title.heightMm = 10;
    layout.title.elements.push_back(text(OriginalTitle, QRectF(0, 0, 150, 8)));
    layout.detail.heightMm = 8;
    layout.detail.elements.push_back(text(QStringLiteral("[NOME]"), QRectF(0, 0, 60, 6)));
    layout.summary.heightMm = 10;
    layout.summary.elements.push_back(text(SummaryText, QRectF(0, 0, 100, 6)));
    return layout;
}

const ReportDrawCommand* findText(const ReportPage& page, const QString& text)
{
    for (const ReportDrawCommand& command : page.commands)
        if (command.kind == ReportDrawCommand::Kind::Text && command.text == text)
            return &command;
    return nullptr;
}

// Mouse events with the button held while moving, as a real drag sends them.
void drag(QWidget* widget, const QPoint& from, const QPoint& to)
{
    const auto send = [widget](QEvent::Type type, const QPoint& at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

class ReportDesignerTest : public GuiFixture {
protected:
    void SetUp() override
    {
        GuiFixture::SetUp();
        rows.appendRow({QStringLiteral("Cliente 1"), 1234.5});
        rows.appendRow({QStringLiteral("Cliente 2"), 10.0});
    }

    QByteArray storedJson()
    {
        return value(QStringLiteral("SELECT TL_RELATORIO FROM SIS_RELATORIOS WHERE TX_RELATORIO = ?"), {TemplateName})
            .toByteArray();
    }
    ReportLayout storedLayout()
    {
        ReportLayout stored;
        EXPECT_TRUE(ReportLayout::fromJson(storedJson(), &stored).ok);
        return stored;
    }

    // A designer on the layout the report prints now (its row added).
    std::unique_ptr<frmEditarRelatorio> openDesigner()
    {
        const ReportLayout current = ReportLayoutStore(sistema->tblRelatorios).layoutFor(layout);
        auto designer = std::make_unique<frmEditarRelatorio>(*sistema, current, rows.fieldNames());
        showActive(*designer);
        return designer;
    }

    static void click(frmEditarRelatorio& designer, const ReportBandRef& band, const QPointF& mm)
    {
        ReportDesignCanvas* canvas = designer.canvas();
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, canvas->pointOf(band, mm));
    }

    // Through the designer's controls: the title moved 3 mm right and 1 mm
    // down with the arrow keys and retitled, a VALOR field added to the
    // detail, the summary's text removed, then saved and closed.
    void editThroughTheWindow(frmEditarRelatorio& designer)
    {
        showActive(designer);
        EXPECT_EQ(designer.windowTitle(), QStringLiteral("Editar Relatório"));
        ReportDesignCanvas* canvas = designer.canvas();
        ReportPropertyPanel* panel = designer.properties();

        click(designer, Title, {5, 4});
        ASSERT_EQ(designer.editor().selection(), (ReportElementRef{Title, 0}));
        for (Qt::Key key : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down})
            QTest::keyClick(canvas, key);
        panel->edtTexto()->setFocus();
        panel->edtTexto()->selectAll();
        QTest::keyClicks(panel->edtTexto(), "Clientes Ativos");
        QTest::keyClick(panel->edtTexto(), Qt::Key_Return);

        click(designer, Detail, {150, 4});
        EXPECT_FALSE(designer.editor().selection().isValid());
        EXPECT_EQ(designer.editor().currentBand(), Detail);
        designer.button(QStringLiteral("btnCampo"))->click();
        QLineEdit* field = panel->cbxCampo()->lineEdit();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, "VALOR");
        QTest::keyClick(field, Qt::Key_Return);
        panel->edtFormato()->setFocus();
        QTest::keyClicks(panel->edtFormato(), "#,##0.00");
        QTest::keyClick(panel->edtFormato(), Qt::Key_Return);

        click(designer, Summary, {5, 3});
        ASSERT_EQ(designer.editor().selection(), (ReportElementRef{Summary, 0}));
        QTest::keyClick(canvas, Qt::Key_Delete);

        designer.button(QStringLiteral("btnSalvar"))->click();
        EXPECT_EQ(designer.stbStatus()->panelText(0), QStringLiteral("Layout salvo."));
        designer.button(QStringLiteral("btnFechar"))->click();
        EXPECT_FALSE(designer.isVisible());
    }

    ReportLayout layout = builtInLayout();
    ReportMemoryTable rows{{QStringLiteral("NOME"), QStringLiteral("VALOR")}};
};

TEST_F(ReportDesignerTest, ALayoutEditedAndSavedIsWhatTheNextPreviewShows)
{
    frmVisualizarRelatorio viewer(*sistema, layout, &rows);
    viewer.Open();
    ASSERT_TRUE(viewer.btnEditar()->isEnabled());
    bool driven = false;
    viewer.runModal = [&](QDialog& dialog) {
        driven = true;
        editThroughTheWindow(dynamic_cast<frmEditarRelatorio&>(dialog));
        return dialog.result();
    };
    viewer.btnEditar()->click();
    ASSERT_TRUE(driven);
    EXPECT_TRUE(dialogs.shown().empty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();

    // The viewer generated its pages again from the stored layout; so does
    // the next preview of the report.
    frmVisualizarRelatorio next(*sistema, layout, &rows);
    next.Open();
    for (const frmVisualizarRelatorio* shown : {&viewer, &next}) {
        ASSERT_EQ(shown->preview()->pageCount(), 1);
        const ReportPage& page = *shown->preview()->currentPageData();
        const ReportDrawCommand* title = findText(page, QStringLiteral("Clientes Ativos"));
        ASSERT_NE(title, nullptr) << page.texts().join(QLatin1Char('|')).toStdString();
        // Margins of 10 mm plus the 3 mm and 1 mm of the arrow keys.
        EXPECT_EQ(title->rectMm.topLeft(), QPointF(13, 11));
        EXPECT_EQ(findText(page, OriginalTitle), nullptr);
        EXPECT_EQ(findText(page, SummaryText), nullptr);
        EXPECT_NE(findText(page, QStringLiteral("Cliente 1")), nullptr);
        const ReportDrawCommand* amount = findText(page, QStringLiteral("1.234,50"));
        ASSERT_NE(amount, nullptr) << page.texts().join(QLatin1Char('|')).toStdString();
        // Added beside the detail's 60 mm name; the detail starts below the title.
        EXPECT_EQ(amount->rectMm.topLeft(), QPointF(70, 20));
    }
    EXPECT_EQ(storedLayout(), viewer.layout());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SIS_RELATORIOS")), 1);
}

TEST_F(ReportDesignerTest, ClosingWithUnsavedChangesAsksWhetherToSave)
{
    struct Case {
        const char* what;
        bool change;
        std::optional<Dialogs::Answer> answer;
        bool closed;
        QString storedTitle;
    };
    const QString changed = QStringLiteral("Novo título");
    const Case cases[] = {
        {"nothing changed: no question", false, std::nullopt, true, OriginalTitle},
        {"yes saves and closes", true, Dialogs::Answer::Yes, true, changed},
        {"no drops the changes", true, Dialogs::Answer::No, true, OriginalTitle},
        {"cancel stays open", true, Dialogs::Answer::Cancel, false, OriginalTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ReportLayoutStore(sistema->tblRelatorios).save(layout));
        dialogs.clear();
        auto designer = openDesigner();
        if (c.change) {
            designer->editor().selectElement({Title, 0});
            designer->editor().setSelectedText(changed);
        }
        if (c.answer)
            dialogs.answer(*c.answer);
        designer->canvas()->setFocus();
        QTest::keyClick(designer->canvas(), Qt::Key_Escape);

        EXPECT_EQ(designer->isVisible(), !c.closed);
        EXPECT_EQ(dialogs.texts(), c.answer ? QStringList{QuestionText} : QStringList{});
        EXPECT_EQ(storedLayout().title.elements.at(0).text, c.storedTitle);
        EXPECT_EQ(designer->wasSaved(), c.answer == Dialogs::Answer::Yes);
    }
}

TEST_F(ReportDesignerTest, MouseAndKeysMoveResizeAndRemove)
{
    auto designer = openDesigner();
    ReportLayoutEditor& editor = designer->editor();
    ReportDesignCanvas* canvas = designer->canvas();
    const auto detailRect = [&] { return editor.layout().detail.elements.at(0).rect; };
    const double px = ReportDesignCanvas::PixelsPerMm;

    // Dragging the element: 5 mm right, 1 mm down (the band is 8 mm high).
    drag(canvas, canvas->pointOf(Detail, {10, 3}), canvas->pointOf(Detail, {15, 4}));
    EXPECT_EQ(detailRect(), QRectF(5, 1, 60, 6));
    EXPECT_EQ(editor.selection(), (ReportElementRef{Detail, 0}));
    // Dragging the bottom-right handle: 10 mm wider, 1 mm taller.
    const QPoint corner = canvas->handles().at(4).center();
    drag(canvas, corner, corner + QPoint(static_cast<int>(10 * px), static_cast<int>(1 * px)));
    EXPECT_EQ(detailRect(), QRectF(5, 1, 70, 7));
    // Dragging the strip under the detail band: 6 mm higher.
    const QPoint grip = canvas->bandHeightGrip(Detail).center();
    drag(canvas, grip, grip + QPoint(0, static_cast<int>(6 * px)));
    EXPECT_EQ(editor.layout().detail.heightMm, 14);
    // Each drag is one step back.
    designer->button(QStringLiteral("btnDesfazer"))->click();
    EXPECT_EQ(editor.layout().detail.heightMm, 8);

    struct Key {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QRectF expected;
    };
    const Key keys[] = {
        {Qt::Key_Left, Qt::NoModifier, {4, 1, 70, 7}},
        {Qt::Key_Up, Qt::NoModifier, {4, 0, 70, 7}},
        {Qt::Key_Right, Qt::ControlModifier, {4.1, 0, 70, 7}},
        {Qt::Key_Left, Qt::ShiftModifier, {4.1, 0, 69, 7}},
        {Qt::Key_Up, Qt::ShiftModifier, {4.1, 0, 69, 6}},
    };
    canvas->setFocus();
    for (const Key& k : keys) {
        QTest::keyClick(canvas, k.key, k.modifiers);
        const QRectF rect = detailRect();
        EXPECT_NEAR(rect.x(), k.expected.x(), 1e-9) << k.key;
        EXPECT_EQ(rect.y(), k.expected.y()) << k.key;
        EXPECT_EQ(rect.size(), k.expected.size()) << k.key;
    }

    // Dropped on the summary, it moves there, where it was let go.
    drag(canvas, canvas->pointOf(Detail, detailRect().topLeft() + QPointF(1, 1)), canvas->pointOf(Summary, {21, 3}));
    ASSERT_EQ(editor.selection(), (ReportElementRef{Summary, 1}));
    EXPECT_TRUE(editor.layout().detail.elements.empty());
    EXPECT_EQ(editor.selectedElement()->rect, QRectF(20, 2, 69, 6));
    designer->button(QStringLiteral("btnDesfazer"))->click();
    EXPECT_EQ(editor.layout().detail.elements.size(), 1u);

    // A click beside the elements chooses the band and selects nothing.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, canvas->pointOf(Title, {180, 9}));
    EXPECT_FALSE(editor.selection().isValid());
    EXPECT_EQ(editor.currentBand(), Title);
    EXPECT_FALSE(designer->button(QStringLiteral("btnExcluir"))->isEnabled());
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_EQ(editor.layout().title.elements.size(), 1u) << "Delete without a selection removes nothing";

    // A double click puts the focus on the element's text.
    QTest::mouseDClick(canvas, Qt::LeftButton, Qt::NoModifier, canvas->pointOf(Title, {5, 4}));
    EXPECT_TRUE(designer->properties()->edtTexto()->hasFocus());
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Delete);
    EXPECT_TRUE(editor.layout().title.elements.empty());

    editor.markSaved(); // nothing to ask on closing
}

TEST_F(ReportDesignerTest, PropertyPanelEditsTheSelection)
{
    auto designer = openDesigner();
    ReportLayoutEditor& editor = designer->editor();
    ReportPropertyPanel* panel = designer->properties();
    editor.selectElement({Detail, 0});
    const auto selected = [&] { return *editor.selectedElement(); };

    // Non-editable lists change with the arrow keys, as a cashier would.
    const auto chooseNext = [](QComboBox* combo, Qt::Key key = Qt::Key_Down) {
        combo->setFocus();
        QTest::keyClick(combo, key);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<bool(const ReportElement&)> check;
    };
    const Step steps[] = {
        {"font size", [&] { panel->spnFonte()->setValue(14); }, [](const ReportElement& e) { return e.fontSize == 14; }},
        {"font size out of range is shown back", [&] { panel->spnFonte()->setValue(2); },
         [&](const ReportElement& e) { return e.fontSize == 14 && panel->spnFonte()->value() == 14; }},
        {"alignment", [&] { chooseNext(panel->cbxAlinhamento()); },
         [](const ReportElement& e) { return e.alignment == ReportElement::Alignment::Center; }},
        {"bold", [&] { panel->chkNegrito()->click(); }, [](const ReportElement& e) { return e.bold; }},
        {"system text", [&] { chooseNext(panel->cbxVariavel()); },
         [](const ReportElement& e) { return e.text == QStringLiteral("[PAGE]"); }},
        {"field from the list",
         [&] {
             panel->cbxCampo()->setCurrentIndex(1);
             emit panel->cbxCampo()->textActivated(panel->cbxCampo()->currentText());
         },
         [](const ReportElement& e) { return e.text == QStringLiteral("[VALOR]"); }},
        {"width", [&] { panel->spnLargura()->setValue(80); },
         [](const ReportElement& e) { return e.rect == QRectF(0, 0, 80, 6); }},
        {"top kept inside the band", [&] { panel->spnY()->setValue(50); },
         [&](const ReportElement& e) { return e.rect.y() == 2 && panel->spnY()->value() == 2; }},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_TRUE(step.check(selected())) << step.what;
    }
    EXPECT_EQ(panel->cbxCampo()->count(), 2);

    panel->spnAlturaFaixa()->setValue(12);
    EXPECT_EQ(editor.layout().detail.heightMm, 12);

    // A line: its width in mm, no text.
    designer->button(QStringLiteral("btnLinha"))->click();
    EXPECT_EQ(selected().kind, ReportElement::Kind::Line);
    EXPECT_FALSE(panel->edtTexto()->isEnabled());
    EXPECT_FALSE(panel->spnFonte()->isEnabled());
    ASSERT_TRUE(panel->spnEspessura()->isEnabled());
    panel->spnEspessura()->setValue(0.5);
    EXPECT_EQ(selected().penWidthMm, 0.5);
    // The band's element list selects as the canvas does.
    chooseNext(panel->cbxElemento(), Qt::Key_Up);
    EXPECT_EQ(editor.selection(), (ReportElementRef{Detail, 0}));

    editor.markSaved();
}

TEST_F(ReportDesignerTest, ImagesComeFromAFileAndGroupsFromAField)
{
    auto designer = openDesigner();
    ReportLayoutEditor& editor = designer->editor();
    const QString png = programFolder.path() + QStringLiteral("/logo.png");
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(Qt::green);
    ASSERT_TRUE(logo.save(png));
    const QString text = programFolder.path() + QStringLiteral("/leia-me.txt");
    QFile notImage(text);
    ASSERT_TRUE(notImage.open(QIODevice::WriteOnly));
    notImage.write("texto");
    notImage.close();

    const QString imageCaption = QStringLiteral("Escolher Imagem");
    struct Case {
        QString picked;
        size_t elements;
        QStringList shown;
    };
    const Case cases[] = {
        {QString(), 1, {imageCaption}},
        {text, 1, {imageCaption, QStringLiteral("O arquivo \"%1\" não é uma imagem.").arg(text)}},
        {png, 2, {imageCaption}},
    };
    for (const Case& c : cases) {
        dialogs.clear();
        dialogs.pick(c.picked);
        designer->button(QStringLiteral("btnImagem"))->click();
        EXPECT_EQ(editor.layout().detail.elements.size(), c.elements) << c.picked.toStdString();
        EXPECT_EQ(dialogs.texts(), c.shown);
    }
    EXPECT_EQ(QImage::fromData(editor.layout().detail.elements.back().imageData).size(), QSize(8, 8));

    dialogs.type(QStringLiteral("NOME"));
    designer->button(QStringLiteral("btnAdicionarGrupo"))->click();
    ASSERT_EQ(editor.layout().groups.size(), 1u);
    EXPECT_EQ(editor.layout().groups[0].field, QStringLiteral("NOME"));
    EXPECT_EQ(editor.currentBand(), (ReportBandRef{Band::GroupHeader, 0}));
    EXPECT_TRUE(designer->properties()->cbxCampoGrupo()->isEnabled());
    ASSERT_TRUE(designer->button(QStringLiteral("btnRemoverGrupo"))->isEnabled());

    dialogs.answer(Dialogs::Answer::No);
    designer->button(QStringLiteral("btnRemoverGrupo"))->click();
    EXPECT_EQ(editor.layout().groups.size(), 1u);
    dialogs.answer(Dialogs::Answer::Yes);
    designer->button(QStringLiteral("btnRemoverGrupo"))->click();
    EXPECT_TRUE(editor.layout().groups.empty());

    editor.markSaved();
}

} // namespace
} // namespace pdv::test
