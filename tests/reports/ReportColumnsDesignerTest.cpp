#include "../gui/GuiFixture.h"

#include "reports/ReportPropertyPanel.h"
#include "reports/frmEditarRelatorio.h"

#include <QDoubleSpinBox>
#include <QSpinBox>

namespace pdv::test {
namespace {

using ReportColumnsDesignerTest = GuiFixture;

TEST_F(ReportColumnsDesignerTest, ThePropertyPanelSetsTheDetailBandsColumns)
{
    ReportLayout layout; // A4, 190 mm between the margins
    layout.name = QStringLiteral("Etiquetas de Teste");
    layout.title.heightMm = 10;
    layout.detail.heightMm = 20;
    frmEditarRelatorio designer(*sistema, layout, {});
    ReportLayoutEditor& editor = designer.editor();
    ReportPropertyPanel* panel = designer.properties();

    ASSERT_TRUE(editor.setCurrentBand({ReportBandRef::Kind::Title}));
    EXPECT_FALSE(panel->spnColunas()->isEnabled());
    ASSERT_TRUE(editor.setCurrentBand({ReportBandRef::Kind::Detail}));
    ASSERT_TRUE(panel->spnColunas()->isEnabled());
    EXPECT_EQ(panel->spnColunas()->value(), 1);

    panel->spnColunas()->setValue(4);
    panel->spnLarguraColuna()->setValue(47.5);
    EXPECT_EQ(editor.layout().detail.columns, 4);
    EXPECT_DOUBLE_EQ(editor.layout().detail.columnWidthMm, 47.5);

    // Four columns of 50 mm do not fit in 190 mm: the panel shows the
    // band's width again.
    panel->spnLarguraColuna()->setValue(50);
    EXPECT_DOUBLE_EQ(editor.layout().detail.columnWidthMm, 47.5);
    EXPECT_DOUBLE_EQ(panel->spnLarguraColuna()->value(), 47.5);
    EXPECT_EQ(editor.layout().title.columns, 1);
}

} // namespace
} // namespace pdv::test
