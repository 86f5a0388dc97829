/*
 * Sorts an errno value into the write failures the player is told about; any code not listed
 * counts as other.
 */
#include "platform/WriteFailure.h"

#include <cerrno>

namespace q51
{
WriteFailure writeFailureFromErrno(int error)
{
    switch (error)
    {
    case 0:
        return WriteFailure::none;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return WriteFailure::diskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return WriteFailure::readOnly;
    default:
        return WriteFailure::other;
    }
}
} // namespace q51
