#pragma once

#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace q51
{

// A named scale: semitones above the root, ascending from 0. Equal when name and intervals are
// equal; the same intervals under another name are another scale. A plain value; all() is
// built once on first use, from any thread.
struct ScaleType
{
    std::string name;
    std::vector<int> intervals;

    // The 13 scales the panel offers, "Major" first.
    static std::span<const ScaleType> all();

    // The pitch classes (0–11) the scale lights for `root`; any root, negative included.
    std::set<int> pitchClasses(int root) const;

    bool operator==(const ScaleType&) const = default;
};

// A note's or a key root's pitch class, 0…11 (0 = C), negatives included.
inline int pitchClass(int note)
{
    const int m = note % 12;
    return m < 0 ? m + 12 : m;
}

// "C4" for 60, "A#4" for 70, "C-1" for 0; sharps only. Negative notes count down from C-1
// ("B-2" for -1) rather than failing.
std::string noteName(int note);

} // namespace q51

template <> struct std::hash<q51::ScaleType>
{
    std::size_t operator()(const q51::ScaleType& s) const noexcept;
};
