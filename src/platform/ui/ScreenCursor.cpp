#include "ScreenCursor.h"

#include <QApplication>
#include <QCursor>

namespace pdv {

void ScreenCursor::ShowHourglass()
{
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

void ScreenCursor::ShowNormal()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

bool ScreenCursor::IsHourglass()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

} // namespace pdv
