#include "platform/nfe/DanfceEscPos.h"

#include "platform/print/EscPos.h"

#include <QLoggingCategory>

namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcDanfce, "pdv.nfe.danfce")

EscPos::Align escPosAlign(DanfceBlock::Align align)
{
    switch (align) {
    case DanfceBlock::Align::Center: return EscPos::Align::Center;
    case DanfceBlock::Align::Right: return EscPos::Align::Right;
    case DanfceBlock::Align::Left: break;
    }
    return EscPos::Align::Left;
}

// Sends a mode command only when the mode changes; ESC @ starts left
// aligned, font A, not bold.
class ModeTracker {
public:
    explicit ModeTracker(EscPos& printer) : m_printer(printer) {}

    void align(EscPos::Align alignment)
    {
        if (alignment != m_align)
            m_printer.align(m_align = alignment);
    }
    void condensed(bool on)
    {
        if (on != m_condensed)
            m_printer.condensed(m_condensed = on);
    }
    void bold(bool on)
    {
        if (on != m_bold)
            m_printer.bold(m_bold = on);
    }

private:
    EscPos& m_printer;
    EscPos::Align m_align = EscPos::Align::Left;
    bool m_condensed = false;
    bool m_bold = false;
};

} // namespace

QByteArray DanfceEscPos::render(const QList<DanfceBlock>& blocks, const DanfceSettings& settings)
{
    EscPos printer(settings.codePage);
    printer.initialise();
    ModeTracker mode(printer);
    const auto columns = [](const QString& text) { return qreal(text.size()); };
    for (const DanfceBlock& block : blocks) {
        const bool condensed = block.font == DanfceBlock::Font::Condensed;
        const int width = condensed ? settings.condensedColumns : settings.columns;
        switch (block.kind) {
        case DanfceBlock::Kind::Logo:
            break;
        case DanfceBlock::Kind::Separator:
            mode.align(EscPos::Align::Left);
            mode.condensed(false);
            mode.bold(false);
            printer.line(QString(settings.columns, u'-'));
            break;
        case DanfceBlock::Kind::QrCode:
            mode.align(EscPos::Align::Center);
            if (!printer.qrCode(block.text, settings.qrModuleDots, EscPos::QrErrorLevel::M))
                qCWarning(lcDanfce, "QR code of %lld bytes not sent to the printer", qlonglong(block.text.toUtf8().size()));
            printer.line();
            break;
        case DanfceBlock::Kind::Text:
            // A value flush right is padded by hand, so the line stays left
            // aligned; other lines use the printer's alignment.
            mode.align(block.right.isEmpty() ? escPosAlign(block.align) : EscPos::Align::Left);
            mode.condensed(condensed);
            mode.bold(block.bold);
            for (const DanfceLayout::Line& line :
                 DanfceLayout::breakLines(block.text, block.right, width, 1, columns)) {
                const qsizetype gap = qMax(qsizetype(0), width - line.left.size() - line.right.size());
                printer.line(line.right.isEmpty() ? line.left : line.left + QString(gap, u' ') + line.right);
            }
            break;
        }
    }
    mode.align(EscPos::Align::Left);
    printer.feed(settings.feedBeforeCut).cut(true);
    return printer.bytes();
}

} // namespace pdv
