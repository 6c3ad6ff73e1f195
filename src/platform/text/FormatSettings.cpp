#include "platform/text/FormatSettings.h"

namespace pdv {

const FormatSettings& FormatSettings::standard()
{
    static const FormatSettings settings;
    return settings;
}

} // namespace pdv
