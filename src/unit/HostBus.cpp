/*
 * Creates buses only from valid formats and changes a format only when the bus is unlocked,
 * reporting failure as an Error value rather than throwing.
 */
#include "unit/HostBus.h"

namespace q51::host
{

std::unique_ptr<Bus> Bus::create(const AudioFormat& format, Error* error)
{
    if (!format.isValid())
    {
        if (error)
            *error = {Error::Code::invalidFormat, "bus format needs a positive rate and 1 to 64 channels"};
        return nullptr;
    }
    return std::unique_ptr<Bus>(new Bus(format));
}

std::optional<Error> Bus::setFormat(const AudioFormat& format)
{
    // The lock is checked first, so while rendering even an invalid format reports
    // invalidProperty.
    if (locked_) return Error{Error::Code::invalidProperty, "bus format can't change while rendering"};
    if (!format.isValid())
        return Error{Error::Code::invalidFormat, "bus format needs a positive rate and 1 to 64 channels"};
    format_ = format;
    return std::nullopt;
}

} // namespace q51::host
