#pragma once

#include <string_view>

namespace q51
{
class SettingsSuite;

// Whether the computer keyboard plays notes: a view setting in the standard suite, true until
// the user turns it off. The front panel's TYPE key flips it; the panel shell reads it to decide
// whether its keyboard takes typing. Main thread (the suite does file I/O).
class TypeKeysSetting
{
public:
    static constexpr std::string_view key = "q51.typeKeys";

    explicit TypeKeysSetting(SettingsSuite& suite) : suite_(suite) {}

    bool value() const;
    void set(bool on);

private:
    SettingsSuite& suite_;
};

} // namespace q51
