/*
 * Computes the keyboard's geometry from plain numbers. layoutKeys shares the width equally among
 * the white keys and centres each black key on the edge of the white key placed before it. keyAt
 * scans that layout with the black keys first, so their widened areas win over the white keys
 * beneath. touchVelocity and scaleTint read single keys.
 */
#include "ui/keyboard/KeyboardLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/ScaleType.h"
#include "ui/support/JunoWidgetMaths.h"

namespace q51::keyboard
{

bool isBlack(int note)
{
    switch (pitchClass(note))
    {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

namespace
{
// Octave number of a note, counted from C-1, rounding down for negative notes.
int octaveOf(int note)
{
    // Subtracting the pitch class first leaves a multiple of 12, so the division truncates
    // nothing. Example: note 60 gives (60 - 0) / 12 - 1 = 4 (C4); note 48 gives C3.
    return (note - pitchClass(note)) / 12 - 1;
}
} // namespace

std::vector<Key> layoutKeys(int baseMidi, int keyCount, int rangeShift, double width, double height)
{
    std::vector<Key> keys;
    if (keyCount <= 0) return keys;
    int whites = 0;
    for (int i = 0; i < keyCount; ++i)
        if (!isBlack(baseMidi + i)) ++whites;
    // A range of black keys alone (one key on a black note) has no width to share, so it returns
    // empty instead of dividing by zero.
    if (whites == 0) return keys;

    const double w = width / whites;
    const double b = blackWidthShare * w;
    keys.reserve(static_cast<std::size_t>(keyCount));
    int n = 0;
    for (int i = 0; i < keyCount; ++i)
    {
        const int note = baseMidi + i;
        if (isBlack(note))
        {
            // n counts the white keys placed so far, so n * w is the right edge of the last white
            // key. Example: width 170 with 10 whites gives w = 17 and b = 10.2; after C, the C#
            // spans 11.9 … 22.1.
            keys.push_back({note, {n * w - b / 2.0, 0.0, b, blackHeightShare * height}, true, {}});
            continue;
        }
        std::string label;
        if (pitchClass(note) == 0)
        {
            char text[16];
            // rangeShift changes only the printed octave; the key's midi number stays.
            std::snprintf(text, sizeof text, "C%d", octaveOf(note) + rangeShift);
            label = text;
        }
        keys.push_back({note, {n * w, 0.0, w, height}, false, std::move(label)});
        ++n;
    }
    return keys;
}

std::optional<Hit> keyAt(const std::vector<Key>& keys, double x, double y)
{
    for (const auto& key : keys)
    {
        if (!key.isBlack) continue;
        const Rect wide{key.rect.x - blackHitMargin, key.rect.y, key.rect.w + 2 * blackHitMargin, key.rect.h};
        if (wide.contains(x, y)) return Hit{key.midi, key.rect};
    }
    for (const auto& key : keys)
        if (!key.isBlack && key.rect.contains(x, y)) return Hit{key.midi, key.rect};
    return std::nullopt;
}

float touchVelocity(const Rect& key, double y)
{
    // std::max keeps a zero-height key from dividing by zero, and a NaN ratio counts as the top
    // edge. Example: halfway down gives 0.35 + 0.65 × 0.5 = 0.675.
    const float r = static_cast<float>((y - key.y) / std::max(key.h, 1.0));
    const float limited = std::isnan(r) ? 0.0f : std::clamp(r, 0.0f, 1.0f);
    return std::clamp(0.35f + 0.65f * limited, 0.0f, 1.0f);
}

std::optional<double> scaleTint(int note, bool black, const std::optional<std::set<int>>& scalePitchClasses,
                                std::optional<int> scaleRoot)
{
    if (!scalePitchClasses || scalePitchClasses->empty()) return std::nullopt;
    const int pc = pitchClass(note);
    if (!scalePitchClasses->contains(pc)) return std::nullopt;
    // Both sides are reduced to a pitch class, so a root given in any octave matches.
    if (scaleRoot && pitchClass(*scaleRoot) == pc) return 1.0;
    return black ? 0.6 : 0.45;
}

} // namespace q51::keyboard
