#include "DbError.h"
#include "GdsCodes.h"

#include <algorithm>

namespace pdv {

bool DbError::has(long gdsCode) const
{
    return std::find(codes.begin(), codes.end(), gdsCode) != codes.end();
}

bool DbError::isConcurrentUpdate() const
{
    return has(gds::Deadlock) || has(gds::LockConflict) || has(gds::UpdateConflict);
}

} // namespace pdv
