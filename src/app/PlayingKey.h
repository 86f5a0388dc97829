#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/Observable.h"
#include "core/ScaleType.h"

namespace q51
{
class SettingsSuite;

// The key the keyboard plays in: a root pitch class and an optional scale by name, both kept in
// the standard suite. Main thread only.
class PlayingKey
{
public:
    static constexpr std::string_view keyRootKey = "q51.keyRoot";
    static constexpr std::string_view keyScaleKey = "q51.keyScale";

    // Reads the stored root and scale.
    PlayingKey(SettingsSuite& standard, const Observable& changes);

    int keyRoot() const { return keyRoot_; }
    const std::optional<std::string>& keyScaleName() const { return keyScaleName_; }

    void setKeyRoot(int root);                             // stored as "q51.keyRoot"
    void setKeyScaleName(std::optional<std::string> name); // then keyScaleNameChanged()
    void keyScaleNameChanged();

    // "KEY" without a scale, else the root's name and the short scale name ("F♯ MIN").
    std::string keyLabel() const;
    static std::string shortScaleName(std::string_view name);
    // The root with the named scale; none without a scale or for a name no scale has.
    std::optional<std::pair<int, ScaleType>> currentScale() const;

private:
    SettingsSuite& standard_;
    const Observable& changes_;
    int keyRoot_ = 0;
    std::optional<std::string> keyScaleName_;
};

// Key names by pitch class, sharps written with U+266F.
const std::array<std::string_view, 12>& keyRootNames();

} // namespace q51
