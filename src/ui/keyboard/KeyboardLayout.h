#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

// The playing keyboard's geometry: where each key lies, which key a point hits, how hard a touch
// plays and how strongly a key is tinted by the chosen scale. Pure functions of the keyboard's
// inputs; recomputed on every draw and touch, never cached.
namespace q51::keyboard
{

struct Rect
{
    double x = 0, y = 0, w = 0, h = 0;
    // Half-open: the right and bottom edges belong to the next area.
    bool contains(double px, double py) const { return px >= x && px < x + w && py >= y && py < y + h; }
    bool operator==(const Rect&) const = default;
};

struct Key
{
    int midi = 0;
    Rect rect;
    bool isBlack = false;
    std::string label; // "C3" on white C keys, else empty
};

struct Hit
{
    int midi = 0;
    Rect rect; // the key's own rectangle, not the widened one used for the lookup
};

// Share of the height the black keys take, and of a white key's width.
inline constexpr double blackHeightShare = 0.62;
inline constexpr double blackWidthShare = 0.6;
// How far a black key's hit area reaches past either side.
inline constexpr double blackHitMargin = 2.0;

bool isBlack(int note);

// `keyCount` keys from `baseMidi` over a width × height area, in ascending order. The C labels
// count octaves from C-1 and are moved by `rangeShift`.
std::vector<Key> layoutKeys(int baseMidi, int keyCount, int rangeShift, double width, double height);

// The key under a point: black keys first (widened by 2 pt either side), then white keys.
std::optional<Hit> keyAt(const std::vector<Key>& keys, double x, double y);

// A touch at height y on a key: 0.35 at the key's top edge to 1.0 at its front edge; positions
// beyond the key count as its nearer edge.
float touchVelocity(const Rect& key, double y);

// How far a key is tinted towards brass: 1 for the key root, 0.6 for a black and 0.45 for a white
// scale tone, none for notes outside the scale (or when no scale is chosen).
std::optional<double> scaleTint(int note, bool black, const std::optional<std::set<int>>& scalePitchClasses,
                                std::optional<int> scaleRoot);

} // namespace q51::keyboard
