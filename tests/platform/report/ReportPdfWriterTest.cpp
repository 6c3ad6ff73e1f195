#include "platform/report/ReportEngine.h"
#include "platform/report/ReportMemoryTable.h"
#include "platform/report/ReportPdfWriter.h"

#include "ReportTestElements.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pdv {
namespace {

using test::textElement;

// The text of a PDF as the independent poppler tool reads it, pages
// separated by form feeds.
QString pdfText(const QString& path)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<pdftotext failed: %1>").arg(QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

ReportLayout salesLayout()
{
    ReportLayout layout;
    layout.pageHeader.heightMm = 12;
    layout.pageHeader.elements.push_back(textElement(QStringLiteral("Relatório de Vendas"), QRectF(0, 0, 120, 8)));
    layout.detail.heightMm = 6;
    layout.detail.elements.push_back(textElement(QStringLiteral("[TX_PRODUTO]"), QRectF(0, 0, 80, 5)));
    layout.detail.elements.push_back(textElement(QStringLiteral("[DT_VENDA]"), QRectF(85, 0, 30, 5)));
    ReportElement value = textElement(QStringLiteral("[VL_TOTAL]"), QRectF(120, 0, 40, 5), QStringLiteral("#,##0.00"));
    value.alignment = ReportElement::Alignment::Right;
    layout.detail.elements.push_back(value);
    layout.pageFooter.heightMm = 8;
    layout.pageFooter.elements.push_back(textElement(QStringLiteral("Página [PAGE] de [PAGES]")));
    return layout;
}

std::vector<ReportPage> salesReportPages(int rows)
{
    ReportMemoryTable table({QStringLiteral("TX_PRODUTO"), QStringLiteral("VL_TOTAL"), QStringLiteral("DT_VENDA")});
    for (int row = 0; row < rows; ++row)
        table.appendRow({QStringLiteral("Pão de queijo %1").arg(row + 1), 1234.5 + row, QDate(2024, 3, 5)});
    const ReportLayout layout = salesLayout();
    return ReportEngine(layout, &table).run().pages;
}

TEST(ReportPdfWriterTest, ThePdfCarriesTheTextsAndFormattedValuesOfEveryPage)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("relatorio.pdf"));
    const std::vector<ReportPage> pages = salesReportPages(60);
    ASSERT_EQ(pages.size(), 2u);

    const ReportStatus status = ReportPdfWriter::write(pages, path, QStringLiteral("Relatório de Vendas"));

    ASSERT_TRUE(status.ok) << status.message.toStdString();
    const QStringList pageTexts = pdfText(path).split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), 2) << pageTexts.join("|").toStdString();
    EXPECT_TRUE(pageTexts[0].contains(QStringLiteral("Relatório de Vendas")));
    EXPECT_TRUE(pageTexts[0].contains(QStringLiteral("Pão de queijo 1 ")));
    EXPECT_TRUE(pageTexts[0].contains(QStringLiteral("05/03/2024")));
    EXPECT_TRUE(pageTexts[0].contains(QStringLiteral("1.234,50")));
    EXPECT_TRUE(pageTexts[0].contains(QStringLiteral("Página 1 de 2")));
    EXPECT_TRUE(pageTexts[1].contains(QStringLiteral("Pão de queijo 60")));
    EXPECT_TRUE(pageTexts[1].contains(QStringLiteral("1.293,50")));
    EXPECT_TRUE(pageTexts[1].contains(QStringLiteral("Página 2 de 2")));
}

TEST(ReportPdfWriterTest, EachPageKeepsItsPaperSize)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("cupom.pdf"));
    ReportPage slip;
    slip.sizeMm = QSizeF(80, 150);
    ReportDrawCommand text;
    text.rectMm = QRectF(2, 2, 70, 6);
    text.text = QStringLiteral("Cupom");
    text.fontFamily = QStringLiteral("DejaVu Sans");
    slip.commands.push_back(text);

    ASSERT_TRUE(ReportPdfWriter::write({slip}, path).ok);

    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString output = QString::fromUtf8(info.readAllStandardOutput());
    // 80 x 150 mm in points, as pdfinfo rounds them.
    EXPECT_TRUE(output.contains(QRegularExpression(QStringLiteral("Page size:\\s+227 x 425 pts"))))
        << output.toStdString();
}

TEST(ReportPdfWriterTest, FailsWithTheFileNameWhenTheFileCannotBeWritten)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("falta/relatorio.pdf"));

    const ReportStatus status = ReportPdfWriter::write(salesReportPages(1), path);

    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.message, QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path));
    EXPECT_EQ(ReportPdfWriter::write({}, folder.filePath(QStringLiteral("vazio.pdf"))).message,
              QStringLiteral("O relatório não tem páginas."));
}

} // namespace
} // namespace pdv
