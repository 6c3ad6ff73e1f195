#include "DanfceTestNotes.h"
#include "platform/nfe/DanfceLayout.h"
#include "platform/nfe/DanfcePainter.h"
#include "platform/nfe/DanfcePdf.h"

#include <gtest/gtest.h>

#include <vector>

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace pdv {
namespace {

class DanfcePdfTest : public ::testing::Test {
protected:
    QList<DanfceBlock> blocks(bool contingency, const DanfceSettings& settings = {})
    {
        QString error;
        const std::optional<DanfceModel> model =
            DanfceModel::build(test::danfceNote(contingency), test::danfceStatus(contingency), &error);
        EXPECT_TRUE(model) << error.toStdString();
        return model ? DanfceLayout::blocks(*model, settings) : QList<DanfceBlock>();
    }

    // The PDF written for the note, as `program` (pdftotext, pdfimages,
    // pdfinfo) reads it: program, its options, the file, `arguments`.
    QString written(bool contingency, const DanfceSettings& settings, const QStringList& program,
                    const QStringList& arguments = {})
    {
        const QString path = DanfcePdf::filePath(m_folder.filePath(QStringLiteral("Pdf")),
                                                 test::danfceNote(contingency).accessKey()->text());
        QString error;
        EXPECT_TRUE(DanfcePdf::write(path, blocks(contingency, settings), settings, &error)) << error.toStdString();
        QProcess process;
        process.start(program.first(), program.mid(1) + QStringList{path} + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QString text(bool contingency, const DanfceSettings& settings = {})
    {
        // Lines broken by the font's width are joined again.
        return written(contingency, settings, {QStringLiteral("pdftotext"), QStringLiteral("-layout")},
                       {QStringLiteral("-")})
            .simplified();
    }

    QTemporaryDir m_folder;
};

TEST_F(DanfcePdfTest, ReceiptCarriesTheStandardsTexts)
{
    const QString key = test::danfceNote(false).accessKey()->text();
    QStringList grouped;
    for (int i = 0; i < 44; i += 4)
        grouped << key.mid(i, 4);
    const QString pdf = text(false);
    for (const QString& expected :
         {QStringLiteral("MERCADINHO TESTE"), QStringLiteral("CNPJ: 11.222.333/0001-81"),
          QStringLiteral("Documento Auxiliar da Nota Fiscal de Consumidor Eletrônica"),
          QStringLiteral("001 000123 ARROZ TIPO 1 5KG"), QStringLiteral("Valor a Pagar R$"),
          QStringLiteral("51,80"), QStringLiteral("Dinheiro"), QStringLiteral("60,00"), QStringLiteral("Troco R$"),
          QStringLiteral("8,20"), QStringLiteral("EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"),
          QStringLiteral("Consulte pela Chave de Acesso em"), QStringLiteral("www.fazenda.rj.gov.br/nfce/consulta"),
          grouped.join(u' '), QStringLiteral("CONSUMIDOR NÃO IDENTIFICADO"),
          QStringLiteral("NFC-e nº 000000123 Série 001 06/05/2024 14:03:09"),
          QStringLiteral("Protocolo de autorização: 333240000000123"), QStringLiteral("Consulta via leitor de QR Code"),
          QStringLiteral("PROCON - RUA DA AJUDA 5 - RJ - (21)151")}) {
        EXPECT_TRUE(pdf.contains(expected)) << expected.toStdString() << "\n" << pdf.toStdString();
    }
    EXPECT_FALSE(pdf.contains(QStringLiteral("CONTINGÊNCIA")));
}

TEST_F(DanfcePdfTest, ContingencyReceiptSaysSo)
{
    const QString pdf = text(true);
    EXPECT_TRUE(pdf.contains(QStringLiteral("EMITIDA EM CONTINGÊNCIA"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Pendente de autorização")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Via Consumidor")));
    EXPECT_FALSE(pdf.contains(QStringLiteral("Protocolo")));
}

TEST_F(DanfcePdfTest, LogoOnTopOnlyWhenItsFileExists)
{
    const QString logo = m_folder.filePath(QStringLiteral("logo.bmp"));
    QImage image(120, 40, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    ASSERT_TRUE(image.save(logo, "BMP"));
    struct Case {
        const char* name;
        QString file;
        int images;  // the QR code, and the logo when printed
    };
    const std::vector<Case> cases{{"logo", logo, 2}, {"missing file", logo + QStringLiteral(".x"), 1}, {"none", {}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DanfceSettings settings;
        settings.logoFile = c.file;
        const QStringList list = written(false, settings, {QStringLiteral("pdfimages"), QStringLiteral("-list")})
                                     .split(u'\n', Qt::SkipEmptyParts);
        EXPECT_EQ(list.size() - 2, c.images) << list.join(u'\n').toStdString();  // two header lines
    }
}

TEST_F(DanfcePdfTest, PageIsPaperWideAndAsTallAsTheReceipt)
{
    const QString info = written(false, {}, {QStringLiteral("pdfinfo")});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble() * 25.4 / 72, 80.0, 0.5);
    EXPECT_GT(size.captured(2).toDouble() * 25.4 / 72, 100.0);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
}

TEST_F(DanfcePdfTest, PaintsOnAnImageWithinItsMargins)
{
    // Any paint device: an image 80 mm wide at 203 dpi, as a thermal printer.
    DanfceSettings settings;
    QImage page(int(80 / 25.4 * 203), 3000, QImage::Format_RGB32);
    page.setDotsPerMeterX(int(203 / 0.0254));
    page.setDotsPerMeterY(int(203 / 0.0254));
    page.fill(Qt::white);
    ASSERT_TRUE(DanfcePainter(blocks(false), settings).paint(page));
    const int left = int(settings.marginLeftCm * 10 / 25.4 * 203);
    const int right = page.width() - int(settings.marginRightCm * 10 / 25.4 * 203);
    bool inked = false;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixel(x, y) == qRgb(255, 255, 255))
                continue;
            inked = true;
            ASSERT_GE(x, left - 1) << y;
            ASSERT_LE(x, right + 1) << y;
        }
    }
    EXPECT_TRUE(inked);
}

} // namespace
} // namespace pdv
