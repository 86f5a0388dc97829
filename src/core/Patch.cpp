/*
 * Gives key-based access to Patch's parameters. It looks each key up in the patchfields table and
 * dispatches on the member pointer kind the row holds. value() reads the member as a double and
 * fills an absent optional from the row's absent value. setValue() writes the member, turning the
 * double into an integer through wholeSaturated for integer members.
 */
#include "core/Patch.h"

#include <cmath>
#include <limits>

#include "core/PatchFields.h"
#include "core/WholeNumbers.h"

namespace q51
{

namespace
{

// Rows not marked byKey, such as "name" or "pattern", come back as nullptr exactly like unknown
// keys. This makes every public method here reject them the same way.
const patchfields::Field* parameterField(std::string_view key)
{
    const patchfields::Field* f = patchfields::find(key);
    return f != nullptr && f->byKey ? f : nullptr;
}

} // namespace

bool Patch::isParameterKey(std::string_view key)
{
    return parameterField(key) != nullptr;
}

double Patch::value(std::string_view key) const
{
    const patchfields::Field* f = parameterField(key);
    // An unknown or non-parameter key reads as 0 rather than failing.
    if (f == nullptr) return 0.0;
    return std::visit(
        patchfields::Overloaded{
            [&](double Patch::*m) { return this->*m; },
            [&](std::int64_t Patch::*m) { return static_cast<double>(this->*m); },
            [&](std::optional<double> Patch::*m) { return (this->*m).value_or(f->absent); },
            [&](std::optional<std::int64_t> Patch::*m)
            {
                const auto& v = this->*m;
                // An absent optional reads as the row's absent value; for example, an absent
                // arpRange gives 1.0.
                return v ? static_cast<double>(*v) : f->absent;
            },
            [](auto) { return 0.0; },
        },
        f->member);
}

void Patch::setValue(std::string_view key, double value)
{
    const patchfields::Field* f = parameterField(key);
    if (f == nullptr) return;
    std::visit(
        patchfields::Overloaded{
            [&](double Patch::*m) { this->*m = value; },
            [&](std::optional<double> Patch::*m) { this->*m = value; },
            [&](std::int64_t Patch::*m)
            {
                // Truncated and saturated: 2.9 stores 2, -2.9 stores -2 and 1e30 stores the int64
                // maximum. NaN yields none and leaves the field as it was.
                if (auto i = wholeSaturated<std::int64_t>(value, Rounding::towardZero)) this->*m = *i;
            },
            [&](std::optional<std::int64_t> Patch::*m)
            {
                if (auto i = wholeSaturated<std::int64_t>(value, Rounding::towardZero)) this->*m = *i;
            },
            [](auto) {},
        },
        f->member);
}

} // namespace q51
