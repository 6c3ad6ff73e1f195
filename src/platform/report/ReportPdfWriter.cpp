#include "ReportPdfWriter.h"

#include "ReportPagePainter.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace pdv {

namespace {

// Fine enough for bar codes on labels; texts are vectors at any resolution.
constexpr int kResolutionDpi = 600;

QPageLayout layoutFor(const ReportPage& page)
{
    return QPageLayout(QPageSize(page.sizeMm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

} // namespace

ReportStatus ReportPdfWriter::write(const std::vector<ReportPage>& pages, const QString& path, const QString& title)
{
    const QString failure = QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path);
    if (pages.empty())
        return ReportStatus::failure(QStringLiteral("O relatório não tem páginas."));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return ReportStatus::failure(failure);

    QPdfWriter writer(&file);
    writer.setResolution(kResolutionDpi);
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("PDV"));
    writer.setPageLayout(layoutFor(pages.front()));
    QPainter painter;
    if (!painter.begin(&writer))
        return ReportStatus::failure(failure);
    for (size_t index = 0; index < pages.size(); ++index) {
        if (index > 0) {
            writer.setPageLayout(layoutFor(pages[index]));
            writer.newPage();
        }
        ReportPagePainter::paint(painter, pages[index]);
    }
    if (!painter.end())
        return ReportStatus::failure(failure);
    file.close();
    if (file.error() != QFileDevice::NoError)
        return ReportStatus::failure(failure);
    return ReportStatus::success();
}

} // namespace pdv
