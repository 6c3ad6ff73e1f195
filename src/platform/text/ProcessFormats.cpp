#include "platform/text/ProcessFormats.h"

#include <QLocale>

namespace pdv {

void ApplyProcessFormats()
{
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

} // namespace pdv
