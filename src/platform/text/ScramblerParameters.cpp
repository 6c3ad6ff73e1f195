#include "platform/text/ScramblerParameters.h"

namespace pdv {

ScramblerParameters ScramblerParameters::defaults()
{
    ScramblerParameters parameters;
    parameters.initialKey = 26417;
    parameters.a = 52845;
    parameters.b = 22719;
    return parameters;
}

} // namespace pdv
