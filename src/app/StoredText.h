#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/SettingsSuite.h"

namespace q51
{

// Records the panel keeps in a settings suite as bytes of text (JSON).

inline std::optional<std::string> storedText(const SettingsSuite& suite, std::string_view key)
{
    const auto bytes = suite.data(key);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

inline Bytes textBytes(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

} // namespace q51
