#include "platform/nfe/DanfcePdf.h"

#include "platform/nfe/DanfcePainter.h"

#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>

#include <cmath>

namespace pdv {

bool DanfcePdf::write(const QString& path, const QList<DanfceBlock>& blocks, const DanfceSettings& settings,
                      QString* error)
{
    const auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return fail(QStringLiteral("Não foi possível criar a pasta do PDF: ") + QFileInfo(path).absolutePath());

    // Written beside and renamed at the end, so a failed write never leaves
    // half a receipt under the note's name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Não foi possível gravar o PDF %1: %2").arg(path, file.errorString()));
    {
        QPdfWriter pdf(&file);
        pdf.setCreator(QStringLiteral("PDV"));
        pdf.setTitle(QStringLiteral("DANFCe"));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        const DanfcePainter painter(blocks, settings);
        // Page sizes are kept in whole points: a millimetre more keeps the
        // last line from being pushed onto a second page.
        const double height = std::ceil(painter.heightMm(pdf, settings.paperWidthMm)) + 1;
        pdf.setPageSize(QPageSize(QSizeF(settings.paperWidthMm, height), QPageSize::Millimeter, QString(),
                                  QPageSize::ExactMatch));
        if (!painter.paint(pdf))
            return fail(QStringLiteral("Não foi possível desenhar o PDF ") + path);
    }
    if (!file.commit())
        return fail(QStringLiteral("Não foi possível gravar o PDF %1: %2").arg(path, file.errorString()));
    return true;
}

QString DanfcePdf::filePath(const QString& folder, const QString& accessKey)
{
    return QDir(folder).filePath(accessKey + QStringLiteral("-nfe.pdf"));
}

} // namespace pdv
