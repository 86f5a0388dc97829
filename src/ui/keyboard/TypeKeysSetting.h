#pragma once

#include <string_view>

namespace q51
{
class SettingsSuite;

// Whether the computer keyboard plays notes: a view setting stored in the standard suite, true
// until the user turns it off. Read from the suite once, when made, and kept here as view state,
// so paints and layouts never wait on the suite; a flip stores it at once. One is shared by the
// front panel's TYPE key, which flips it, and the face that decides whether its keyboard takes
// typing. Main thread (the suite does file I/O).
class TypeKeysSetting
{
public:
    static constexpr std::string_view key = "q51.typeKeys";

    explicit TypeKeysSetting(SettingsSuite& suite);

    bool value() const { return on_; }
    void set(bool on);

private:
    SettingsSuite& suite_;
    bool on_;
};

} // namespace q51
