#include "ui/keyboard/TypeKeysSetting.h"

#include "platform/SettingsSuite.h"

namespace q51
{

TypeKeysSetting::TypeKeysSetting(SettingsSuite& suite)
    : suite_(suite), on_(suite.flag(key).value_or(true)) // absent or damaged: on
{
}

void TypeKeysSetting::set(bool on)
{
    on_ = on;
    suite_.set(key, on);
}

} // namespace q51
