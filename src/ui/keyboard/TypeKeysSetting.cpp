#include "ui/keyboard/TypeKeysSetting.h"

#include "platform/SettingsSuite.h"

namespace q51
{

bool TypeKeysSetting::value() const
{
    return !suite_.contains(key) || suite_.boolValue(key);
}

void TypeKeysSetting::set(bool on)
{
    suite_.set(key, on);
}

} // namespace q51
