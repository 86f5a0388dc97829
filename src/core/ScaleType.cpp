/*
 * Holds the fixed scale table, turns a scale and root into the pitch classes it covers, names MIDI
 * notes, and hashes ScaleType. all() builds its vector once as a function-local static and returns
 * a span over it. That span stays valid for the rest of the program.
 */
#include "core/ScaleType.h"

#include <array>
#include <functional>

namespace q51
{

std::span<const ScaleType> ScaleType::all()
{
    // Major Pentatonic and Tizita share the intervals {0,2,4,7,9} but still compare and hash as
    // different scales, because name takes part in both.
    static const std::vector<ScaleType> scales{
        {"Major", {0, 2, 4, 5, 7, 9, 11}},
        {"Minor", {0, 2, 3, 5, 7, 8, 10}},
        {"Major Pentatonic", {0, 2, 4, 7, 9}},
        {"Minor Pentatonic", {0, 3, 5, 7, 10}},
        {"Blues", {0, 3, 5, 6, 7, 10}},
        {"Tizita", {0, 2, 4, 7, 9}},
        {"Tizita Minor", {0, 2, 3, 7, 8}},
        {"Dorian", {0, 2, 3, 5, 7, 9, 10}},
        {"Phrygian", {0, 1, 3, 5, 7, 8, 10}},
        {"Lydian", {0, 2, 4, 6, 7, 9, 11}},
        {"Mixolydian", {0, 2, 4, 5, 7, 9, 10}},
        {"Locrian", {0, 1, 3, 5, 6, 8, 10}},
        {"Harmonic Minor", {0, 2, 3, 5, 7, 8, 11}},
    };
    return scales;
}

std::set<int> ScaleType::pitchClasses(int root) const
{
    // Reduce each term first so no root or interval can overflow the sum.
    std::set<int> classes;
    for (int interval : intervals)
        classes.insert(pitchClass(pitchClass(root) + pitchClass(interval)));
    return classes;
}

std::string noteName(int note)
{
    static constexpr std::array<const char*, 12> names{"C",  "C#", "D",  "D#", "E",  "F",
                                                       "F#", "G",  "G#", "A",  "A#", "B"};
    const int cls = pitchClass(note);
    // Octave by floor division, so negative notes keep counting down instead of misnaming.
    const long long octave = (static_cast<long long>(note) - cls) / 12 - 1;
    return names[static_cast<std::size_t>(cls)] + std::to_string(octave);
}

} // namespace q51

std::size_t std::hash<q51::ScaleType>::operator()(const q51::ScaleType& s) const noexcept
{
    // Seeds with the name's hash, then folds in the interval count and each interval in order. The
    // same intervals under another name, or in another order, feed different inputs, in line with
    // operator==.
    std::size_t h = std::hash<std::string>{}(s.name);
    auto combine = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    combine(s.intervals.size());
    for (int i : s.intervals)
        combine(std::hash<int>{}(i));
    return h;
}
