#include "DbError.h"

#include <algorithm>

namespace pdv {

bool DbError::has(long gdsCode) const
{
    return std::find(codes.begin(), codes.end(), gdsCode) != codes.end();
}

} // namespace pdv
