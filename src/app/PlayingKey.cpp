/*
 * Keeps the playing key, a root number and an optional scale name, mirrored in the standard
 * settings suite. The constructor reads both stored values, and each setter publishes the new
 * value through the observable before writing it back. The label and scale lookups work only from
 * the cached fields.
 */
#include "app/PlayingKey.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "app/PatchNames.h"
#include "core/ScaleType.h"
#include "platform/SettingsSuite.h"

namespace q51
{

const std::array<std::string_view, 12>& keyRootNames()
{
    static constexpr std::array<std::string_view, 12> names = {
        "C", "C\u266F", "D", "D\u266F", "E", "F", "F\u266F", "G", "G\u266F", "A", "A\u266F", "B"};
    return names;
}

PlayingKey::PlayingKey(SettingsSuite& standard, const Observable& changes)
    : standard_(standard), changes_(changes)
{
    // A stored root that isn't an integer leaves keyRoot_ at 0. A 64-bit value outside int range
    // is clamped to the nearest bound rather than wrapped.
    if (const auto root = standard_.get(keyRootKey); root && root->as<std::int64_t>())
        keyRoot_ =
            static_cast<int>(std::clamp<std::int64_t>(*root->as<std::int64_t>(), INT32_MIN, INT32_MAX));
    keyScaleName_ = standard_.string(keyScaleKey);
}

void PlayingKey::setKeyRoot(int root)
{
    publish(changes_, keyRoot_, root);
    // Stored as a 64-bit integer, the type the constructor reads back.
    standard_.set(keyRootKey, std::int64_t{root});
}

void PlayingKey::setKeyScaleName(std::optional<std::string> name)
{
    publish(changes_, keyScaleName_, std::move(name));
    keyScaleNameChanged();
}

void PlayingKey::keyScaleNameChanged()
{
    // Having no scale removes the key, so it is stored as absence rather than as some value.
    if (keyScaleName_)
        standard_.set(keyScaleKey, *keyScaleName_);
    else
        standard_.remove(keyScaleKey);
}

std::string PlayingKey::keyLabel() const
{
    if (!keyScaleName_) return "KEY";
    // The name index comes from pitchClass(keyRoot_), not the raw root, followed by a space and
    // the short scale name.
    return std::string(keyRootNames()[static_cast<std::size_t>(pitchClass(keyRoot_))]) + " " +
           shortScaleName(*keyScaleName_);
}

std::string PlayingKey::shortScaleName(std::string_view name)
{
    if (name == "Major") return "MAJ";
    if (name == "Minor") return "MIN";
    if (name == "Major Pentatonic") return "MAJ PENT";
    if (name == "Minor Pentatonic") return "MIN PENT";
    // Any other name goes through upperCased whole, with no shortening.
    return upperCased(name);
}

std::optional<std::pair<int, ScaleType>> PlayingKey::currentScale() const
{
    if (!keyScaleName_) return std::nullopt;
    // Linear search for an exact name match. A stored name that matches no scale gives none,
    // though keyLabel still shows it.
    for (const auto& scale : ScaleType::all())
        if (scale.name == *keyScaleName_) return std::make_pair(keyRoot_, scale);
    return std::nullopt;
}

} // namespace q51
