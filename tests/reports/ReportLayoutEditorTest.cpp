/*
 * The tests drive a ReportLayoutEditor built on a small layout and compare the layout that
 * results, in millimetres, with no window involved. What ties the calls together is the selection:
 * adding an element selects it, so a move, resize or text change that follows acts on the element
 * just added. Some tests run a table of cases with a fresh editor for each; others take one editor
 * through a sequence in which a step depends on what the earlier ones left behind. Return values
 * matter as much as the layout, since they tell a refused change from an accepted one.
 */
#include "platform/report/ReportLayoutEditor.h"

#include <QBuffer>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to be in the namespace of
// QRectF. These macros open that namespace when Qt is built inside one and do nothing otherwise.
// Without the function a failed comparison would print the raw bytes of the rectangle.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRectF& rect, std::ostream* out)
{
    *out << '(' << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ')';
}
QT_END_NAMESPACE

namespace pdv::test {
namespace {

using Band = ReportBandRef::Kind;

// Neither reference gives an index; group bands need one, as in {Band::GroupHeader, 1}.
const ReportBandRef Detail{Band::Detail};
const ReportBandRef Title{Band::Title};

// A4 with 10 mm margins: 190 mm of printable width; a 20 mm detail band.
ReportLayout detailLayout()
{
    ReportLayout layout;
    layout.name = QStringLiteral("Relatório de Teste");
    // The detail is the one band given a height. The title starts at 0, which lets the tests below
    // watch it grow.
    layout.detail.heightMm = 20;
    return layout;
}

// Encodes a small image in memory, for the calls that accept nothing but a readable image. Two
// calls must return equal bytes, because a test compares the stored image data with a second call.
QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_RGB32);
    // A new QImage has uninitialised pixels, so without the fill two calls could give different
    // bytes.
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A move keeps the size and limits the position; a resize keeps the top left corner and limits the
// size. The element has to give way in both cases, not the band.
TEST(ReportLayoutEditorTest, MovesAndResizesStayOnThePrintableWidthAndInTheBand)
{
    struct Case {
        const char* what;
        ReportNewElement kind;
        QRectF start;
        bool resize;
        double dx;
        double dy;
        QRectF expected;
    };
    // The limits follow from 190 mm by 20 mm. A text 40 mm wide pushed 500 mm to the right stops
    // at 190 - 40 = 150, and one 5 mm high pushed down stops at 20 - 5 = 15. A box at (10, 5) can
    // grow to 180 x 15 and shrink to 1 x 1. A horizontal line is exempt from that minimum height:
    // it stays at 0 and can therefore lie at y = 20, right on the edge.
    const Case cases[] = {
        {"move inside", ReportNewElement::Text, {10, 5, 40, 5}, false, 3, 2, {13, 7, 40, 5}},
        {"move past the left and top", ReportNewElement::Text, {10, 5, 40, 5}, false, -30, -9, {0, 0, 40, 5}},
        {"move past the right", ReportNewElement::Text, {10, 5, 40, 5}, false, 500, 0, {150, 5, 40, 5}},
        {"move past the band's bottom", ReportNewElement::Text, {10, 5, 40, 5}, false, 0, 50, {10, 15, 40, 5}},
        {"grow", ReportNewElement::Box, {10, 5, 40, 5}, true, 10, 2.5, {10, 5, 50, 7.5}},
        {"shrink below the minimum", ReportNewElement::Box, {10, 5, 40, 5}, true, -60, -60, {10, 5, 1, 1}},
        {"grow past the right and the bottom", ReportNewElement::Box, {10, 5, 40, 5}, true, 500, 500,
         {10, 5, 180, 15}},
        {"a horizontal line keeps no height", ReportNewElement::Line, {0, 10, 50, 0}, true, 0, -5, {0, 10, 50, 0}},
        {"a line moved to the bottom edge", ReportNewElement::Line, {0, 10, 50, 0}, false, 0, 40, {0, 20, 50, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportLayoutEditor editor(detailLayout());
        // The selected element is dereferenced below, so a failed add has to end the test here.
        ASSERT_TRUE(editor.addElement(c.kind, Detail, c.start).isValid());
        // Each start fits the band already, so adding must not shift it; otherwise the deltas
        // would apply to another rectangle.
        EXPECT_EQ(editor.selectedElement()->rect, c.start);
        // A limited change still returns true, even for the line whose resize leaves its rectangle
        // as it was.
        EXPECT_TRUE(c.resize ? editor.resizeSelected(c.dx, c.dy) : editor.moveSelected(c.dx, c.dy));
        EXPECT_EQ(editor.selectedElement()->rect, c.expected);
        EXPECT_EQ(editor.layout().detail.heightMm, 20) << "a move or resize never changes the band";
    }
}

TEST(ReportLayoutEditorTest, NewElementsStartWithTheContentsOfTheirKind)
{
    struct Case {
        ReportNewElement kind;
        QStringList fields;
        ReportElement::Kind elementKind;
        QString text;
    };
    const QStringList fields{QStringLiteral("NOME"), QStringLiteral("VALOR")};
    // Field and system text are not element kinds of their own: both become a text and differ in
    // what it says. Field and bar code take the first field name, NOME; with no names a field
    // falls back to [CAMPO].
    const Case cases[] = {
        {ReportNewElement::Text, fields, ReportElement::Kind::Text, QStringLiteral("Texto")},
        {ReportNewElement::Field, fields, ReportElement::Kind::Text, QStringLiteral("[NOME]")},
        {ReportNewElement::Field, {}, ReportElement::Kind::Text, QStringLiteral("[CAMPO]")},
        {ReportNewElement::SystemText, fields, ReportElement::Kind::Text, QStringLiteral("Página [PAGE] de [PAGES]")},
        {ReportNewElement::Line, fields, ReportElement::Kind::Line, QString()},
        {ReportNewElement::Box, fields, ReportElement::Kind::Box, QString()},
        {ReportNewElement::Image, fields, ReportElement::Kind::Image, QString()},
        {ReportNewElement::Barcode, fields, ReportElement::Kind::Barcode, QStringLiteral("[NOME]")},
    };
    for (const Case& c : cases) {
        // Line, box and image share an empty text, so the number of the kind is added to tell
        // their traces apart.
        SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(static_cast<int>(c.kind)));
        ReportLayoutEditor editor(detailLayout());
        editor.setFieldNames(c.fields);
        // The title band has no height yet: it grows to hold the element.
        const ReportElementRef added = editor.addElement(c.kind, Title, QRectF(5, 2, 30, 6));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        ASSERT_EQ(added, (ReportElementRef{Title, 0}));
        EXPECT_EQ(editor.selection(), added);
        EXPECT_EQ(editor.currentBand(), Title);
        const ReportElement& element = editor.layout().title.elements.at(0);
        EXPECT_EQ(element.kind, c.elementKind);
        EXPECT_EQ(element.text, c.text);
        // 2 mm down plus 6 mm of height gives 8.
        EXPECT_EQ(editor.layout().title.heightMm, 8);
        EXPECT_TRUE(editor.isModified());
    }
}

// The cases share one editor, first with nothing selected and then with a text selected. That
// works because a refused change leaves nothing behind for the next case.
TEST(ReportLayoutEditorTest, RefusedChangesLeaveTheLayoutAsItWas)
{
    ReportLayoutEditor editor(detailLayout());
    const ReportLayout before = editor.layout();
    using Change = std::function<bool(ReportLayoutEditor&)>;
    // The lambdas reduce different results to one bool: addElement counts as accepted when its
    // reference is valid, addGroup when its index is not negative.
    struct Case {
        const char* what;
        Change change;
    };
    const Case withoutSelection[] = {
        {"move", [](ReportLayoutEditor& e) { return e.moveSelected(1, 1); }},
        {"resize", [](ReportLayoutEditor& e) { return e.resizeSelected(1, 1); }},
        {"remove", [](ReportLayoutEditor& e) { return e.removeSelected(); }},
        {"text", [](ReportLayoutEditor& e) { return e.setSelectedText(QStringLiteral("x")); }},
        {"select a missing element", [](ReportLayoutEditor& e) { return e.selectElement({Detail, 0}); }},
        {"a missing group band", [](ReportLayoutEditor& e) {
             return e.addElement(ReportNewElement::Text, {Band::GroupHeader, 0}, QRectF(0, 0, 5, 5)).isValid();
         }},
        {"negative band height", [](ReportLayoutEditor& e) { return e.setBandHeight(Detail, -1); }},
        {"group without a field", [](ReportLayoutEditor& e) { return e.addGroup(QStringLiteral(" ")) >= 0; }},
    };
    for (const Case& c : withoutSelection) {
        EXPECT_FALSE(c.change(editor)) << c.what;
        EXPECT_EQ(editor.layout(), before) << c.what;
    }
    // A refused change must not leave an undo step either, or undo would seem to do nothing.
    EXPECT_FALSE(editor.canUndo());

    editor.addElement(ReportNewElement::Text, Detail, QRectF(0, 0, 40, 5));
    const ReportLayout withText = editor.layout();
    // The PNG is valid and an element is selected, so it is the kind of that element that causes
    // the refusal. setSelectedField takes the bare name, which is why one in brackets fails.
    const Case onText[] = {
        {"font too small", [](ReportLayoutEditor& e) { return e.setSelectedFontSize(3); }},
        {"font too large", [](ReportLayoutEditor& e) { return e.setSelectedFontSize(73); }},
        {"image data on a text", [&](ReportLayoutEditor& e) { return e.setSelectedImage(pngBytes()); }},
        {"bar-code type on a text",
         [](ReportLayoutEditor& e) { return e.setSelectedBarcodeType(ReportElement::BarcodeType::Ean13); }},
        {"field with brackets", [](ReportLayoutEditor& e) { return e.setSelectedField(QStringLiteral("[X]")); }},
        {"negative line width", [](ReportLayoutEditor& e) { return e.setSelectedPenWidth(-1); }},
    };
    for (const Case& c : onText) {
        EXPECT_FALSE(c.change(editor)) << c.what;
        EXPECT_EQ(editor.layout(), withText) << c.what;
    }

    // The image is now the selection, so the calls below no longer reach the text.
    editor.addElement(ReportNewElement::Image, Detail, QRectF(50, 0, 20, 20));
    EXPECT_FALSE(editor.setSelectedImage("not an image"));
    EXPECT_FALSE(editor.setSelectedText(QStringLiteral("x"))) << "an image has no text";
    EXPECT_TRUE(editor.setSelectedImage(pngBytes()));
    EXPECT_EQ(editor.selectedElement()->imageData, pngBytes());
}

TEST(ReportLayoutEditorTest, AnElementMovedIntoAnotherBandGoesLastThere)
{
    ReportLayoutEditor editor(detailLayout());
    editor.addElement(ReportNewElement::Text, Title, QRectF(0, 0, 40, 5));
    editor.addElement(ReportNewElement::Box, Detail, QRectF(0, 0, 40, 12));
    editor.addElement(ReportNewElement::Text, Detail, QRectF(50, 0, 40, 5));
    // The last add left the detail's text selected, so the box has to be picked again.
    ASSERT_TRUE(editor.selectElement({Detail, 0}));

    // The title (5 mm high) grows to hold the 12 mm box placed 2 mm down.
    EXPECT_EQ(editor.moveSelectedToBand(Title, {-3, 2}), (ReportElementRef{Title, 1}));
    // The target point is limited as in a move: x = -3 becomes 0.
    EXPECT_EQ(editor.layout().title.elements.at(1).rect, QRectF(0, 2, 40, 12));
    EXPECT_EQ(editor.layout().title.heightMm, 14);
    ASSERT_EQ(editor.layout().detail.elements.size(), 1u);
    // The text has slid from index 1 to 0; its x of 50 shows that it is the one that stayed.
    EXPECT_EQ(editor.layout().detail.elements.at(0).rect.x(), 50);
    EXPECT_EQ(editor.currentBand(), Title);

    // Within its own band it is a move.
    EXPECT_EQ(editor.moveSelectedToBand(Title, {10, 0}), (ReportElementRef{Title, 1}));
    EXPECT_EQ(editor.selectedElement()->rect, QRectF(10, 0, 40, 12));
    // There are no groups, so the target band does not exist and the reference comes back invalid.
    EXPECT_FALSE(editor.moveSelectedToBand({Band::GroupFooter, 3}, {0, 0}).isValid());
}

// A text counts as a field when it is a single bracketed name, with spaces inside the brackets
// trimmed. System names, functions, mixed text and a name without brackets give an empty string.
TEST(ReportLayoutEditorTest, FieldOfATextIsItsOnlyFieldExpression)
{
    const std::pair<const char*, const char*> cases[] = {
        {"[NOME]", "NOME"},   {"[ CD_PRODUTO ]", "CD_PRODUTO"}, {"[PAGE]", ""},   {"[PAGES]", ""},
        {"[DATE]", ""},       {"[COUNT]", ""},                  {"[SUM(VALOR)]", ""}, {"Total [VALOR]", ""},
        {"NOME", ""},         {"[NOME] [VALOR]", ""},
    };
    for (const auto& [text, field] : cases)
        EXPECT_EQ(ReportLayoutEditor::fieldOf(QString::fromUtf8(text)), QString::fromUtf8(field)) << text;
}

TEST(ReportLayoutEditorTest, UndoGoesBackOneOperationOrOneGesture)
{
    ReportLayoutEditor editor(detailLayout());
    EXPECT_FALSE(editor.isModified());
    editor.addElement(ReportNewElement::Text, Detail, QRectF(0, 0, 40, 5));
    editor.setSelectedText(QStringLiteral("Olá"));

    // A drag: many small moves, one step.
    editor.beginGesture();
    // Five moves of 1 mm take x from 0 to 5.
    for (int i = 0; i < 5; ++i)
        editor.moveSelected(1, 0);
    editor.endGesture();
    EXPECT_EQ(editor.selectedElement()->rect.x(), 5);

    // The steps come back in reverse: the whole drag, then the text, then the add. The text
    // checked after the first undo shows that the drag took nothing else with it.
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.selectedElement()->rect.x(), 0);
    EXPECT_EQ(editor.selectedElement()->text, QStringLiteral("Olá"));
    ASSERT_TRUE(editor.undo());
    EXPECT_EQ(editor.selectedElement()->text, QStringLiteral("Texto"));
    ASSERT_TRUE(editor.undo());
    EXPECT_TRUE(editor.layout().detail.elements.empty());
    EXPECT_FALSE(editor.isModified()) << "back where it opened";
    EXPECT_FALSE(editor.undo());

    // Saving makes the current layout the unmodified one.
    editor.addElement(ReportNewElement::Box, Detail, QRectF(0, 0, 10, 10));
    editor.markSaved();
    EXPECT_FALSE(editor.isModified());
    // The undo takes away the box that was saved, so the layout differs from the saved one
    // although it is an older state.
    editor.undo();
    EXPECT_TRUE(editor.isModified());
    // A change to the same value is no change.
    editor.markSaved();
    EXPECT_FALSE(editor.setBandHeight(Detail, -5));
    // True means the height was accepted, not that anything changed: the detail is already 20 mm
    // high.
    EXPECT_TRUE(editor.setBandHeight(Detail, 20));
    EXPECT_FALSE(editor.isModified());
}

// A later group nests inside the earlier ones. Headers run from the outer group to the inner, and
// footers mirror them after the detail.
TEST(ReportLayoutEditorTest, GroupsAddTheirBandsAroundTheDetail)
{
    ReportLayoutEditor editor(detailLayout());
    EXPECT_EQ(editor.addGroup(QStringLiteral("CLIENTE")), 0);
    EXPECT_EQ(editor.addGroup(QStringLiteral("PARCELA")), 1);
    std::vector<QString> captions;
    for (const ReportBandRef& band : editor.bands())
        captions.push_back(editor.bandCaption(band));
    const std::vector<QString> expected{
        QStringLiteral("Cabeçalho da Página"),       QStringLiteral("Título"),
        QStringLiteral("Cabeçalho do Grupo: CLIENTE"), QStringLiteral("Cabeçalho do Grupo: PARCELA"),
        QStringLiteral("Detalhe"),                     QStringLiteral("Rodapé do Grupo: PARCELA"),
        QStringLiteral("Rodapé do Grupo: CLIENTE"),    QStringLiteral("Resumo"),
        QStringLiteral("Rodapé da Página"),
    };
    EXPECT_EQ(captions, expected);

    const ReportBandRef innerHeader{Band::GroupHeader, 1};
    editor.addElement(ReportNewElement::Field, innerHeader, QRectF(0, 0, 30, 5));
    EXPECT_TRUE(editor.setGroupField(1, QStringLiteral("VENCIMENTO")));
    EXPECT_EQ(editor.layout().groups.at(1).field, QStringLiteral("VENCIMENTO"));
    // The element added before the field was changed made the header 5 mm high; changing the field
    // leaves the band's contents alone.
    EXPECT_EQ(editor.layout().groups.at(1).header.heightMm, 5);

    // Removing the outer group moves the inner one from index 1 to 0, which is why removing group
    // 1 fails at the end.
    ASSERT_TRUE(editor.removeGroup(0));
    ASSERT_EQ(editor.layout().groups.size(), 1u);
    EXPECT_EQ(editor.layout().groups.at(0).field, QStringLiteral("VENCIMENTO"));
    EXPECT_FALSE(editor.selection().isValid()) << "indices shifted: nothing may stay selected";
    EXPECT_EQ(editor.currentBand(), Detail);
    EXPECT_FALSE(editor.removeGroup(1));
}

} // namespace
} // namespace pdv::test
