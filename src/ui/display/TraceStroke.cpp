#include "ui/display/TraceStroke.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace q51::traces
{
namespace
{
// Four rows at a time (GCC's vector extensions: one SSE register, or its like on other targets).
using Floats = float __attribute__((vector_size(16)));
using Ints = std::int32_t __attribute__((vector_size(16)));
using Bytes = std::uint8_t __attribute__((vector_size(4)));
constexpr int lanes = 4;

Floats load(const float* p)
{
    Floats v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void store(float* p, Floats v)
{
    std::memcpy(p, &v, sizeof v);
}
Floats splat(float f)
{
    return Floats{f, f, f, f};
}
// a < b ? a : b and a > b ? a : b, lane by lane: one SSE instruction each, which GCC does not
// make of the comparison itself; and the same for one value.
Floats min(Floats a, Floats b)
{
#if defined(__SSE2__)
    return _mm_min_ps(a, b);
#else
    return a < b ? a : b;
#endif
}
Floats max(Floats a, Floats b)
{
#if defined(__SSE2__)
    return _mm_max_ps(a, b);
#else
    return a > b ? a : b;
#endif
}
float min(float a, float b)
{
    return a < b ? a : b;
}
float max(float a, float b)
{
    return a > b ? a : b;
}

// Two groups of levels (0 … 255) as bytes: packed in two steps where SSE2 is there (every x86-64),
// which GCC's lane-by-lane conversion would otherwise do one lane at a time.
void storeBytes(std::uint8_t* first, std::uint8_t* second, Ints a, Ints b)
{
#if defined(__SSE2__)
    __m128i ai, bi;
    std::memcpy(&ai, &a, sizeof ai);
    std::memcpy(&bi, &b, sizeof bi);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(ai, bi), _mm_setzero_si128());
    std::uint32_t words[4];
    std::memcpy(words, &packed, sizeof words);
    std::memcpy(first, &words[0], 4);
    std::memcpy(second, &words[1], 4);
#else
    const auto bytesOf = [](Ints v) { return __builtin_convertvector(v, Bytes); };
    const Bytes x = bytesOf(a), y = bytesOf(b);
    std::memcpy(first, &x, sizeof x);
    std::memcpy(second, &y, sizeof y);
#endif
}

Ints splatInt(std::int32_t i)
{
    return Ints{i, i, i, i};
}
Ints loadInts(const std::int32_t* p)
{
    Ints v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void storeInts(std::int32_t* p, Ints v)
{
    std::memcpy(p, &v, sizeof v);
}

// Whether every lane is −1 (its sign bit set).
bool allNone(Ints v)
{
#if defined(__SSE2__)
    __m128 bits;
    std::memcpy(&bits, &v, sizeof bits);
    return _mm_movemask_ps(bits) == 0xf;
#else
    return v[0] < 0 && v[1] < 0 && v[2] < 0 && v[3] < 0;
#endif
}

// √x, four at a time (one instruction where SSE is there).
Floats squareRoot(Floats x)
{
#if defined(__SSE2__)
    __m128 v;
    std::memcpy(&v, &x, sizeof v);
    v = _mm_sqrt_ps(v);
    std::memcpy(&x, &v, sizeof x);
    return x;
#else
    return Floats{std::sqrt(x[0]), std::sqrt(x[1]), std::sqrt(x[2]), std::sqrt(x[3])};
#endif
}

// ⌊x⌋ and ⌈x⌉ without a library call.
int floorOf(float x)
{
    const int i = static_cast<int>(x);
    return i - (static_cast<float>(i) > x ? 1 : 0);
}
int ceilOf(float x)
{
    const int i = static_cast<int>(x);
    return i + (static_cast<float>(i) < x ? 1 : 0);
}

// The cover level (0 … 255, before the cut to bytes) of a stroke of half width h at distance d
// from the line, and no more than `bevel` (how far, across, the pixel lies inside a joint's bevel):
// the length of [d − h, d + h] within the pixel's [−½, ½] across the line (d ≥ 0: the band's far
// edge lies past the pixel's unless the whole band fits inside it); a whole pixel's worth and more
// is 255. For a group of rows and for one.
template <class Value> Value levelOf(Value share)
{
    return max(Value{} + 0.0f, min(Value{} + 255.0f, share * 256.0f + 0.5f));
}
template <class Value> Value coverLevel(Value d, float h)
{
    return levelOf(min(h + 0.5f - d, Value{} + 2.0f * h));
}
float coverLevel(float d, float h, float bevel)
{
    return levelOf(min(min(h + 0.5f - d, 2.0f * h), bevel));
}

// No joint's bevel reaches this far: rows nearest a segment's inside are not cut.
constexpr float uncut = 1.0e6f;
// A joint that turns by less than about 10° is drawn round: its bevel cuts less than 1/60 of the
// half width off the round joint's tip (a 20th of a pixel at the widest stroke).
constexpr float smoothJoint = 0.996f;
} // namespace

void TraceStroke::reset(std::span<const Vertex> line, std::array<float, 2> widths)
{
    line_.assign(line.begin(), line.end());
    halfWidths_ = {widths[0] / 2.0f, widths[1] / 2.0f};
    reach_ = std::max(widths[0], widths[1]) / 2.0f + 0.5f;
    near_ = {0, 0};
    kept_ = 0;
    left_ = right_ = 0;
    if (line_.size() < 2) return;
    left_ = floorOf(line_.front().x - reach_);
    right_ = ceilOf(line_.back().x + reach_);
    nearX_ = -INFINITY;
    // The bevel joins the two segments' outer corners: square to the bisector of their outer
    // normals, at the half width times the cosine of half the turn from the joint.
    const auto unit = [](float x, float y)
    {
        const float length = std::sqrt(x * x + y * y);
        return length > 0.0f ? Vertex{x / length, y / length} : Vertex{};
    };
    // What each column asks of a segment, worked out once a frame.
    segments_.resize(line_.size() - 1);
    for (std::size_t i = 0; i + 1 < line_.size(); ++i)
    {
        auto& s = segments_[i];
        s.dx = line_[i + 1].x - line_[i].x;
        s.dy = line_[i + 1].y - line_[i].y;
        const float length = s.dx * s.dx + s.dy * s.dy;
        s.inverseLength = length > 0.0f ? 1.0f / length : 0.0f;
        s.slope = s.dx > 0.0f ? s.dy / s.dx : 0.0f;
        s.band = reach_ * std::sqrt(1.0f + s.slope * s.slope);
    }
    bevels_.assign(line_.size(), Bevel{{}, uncut});
    for (std::size_t j = 1; j + 1 < line_.size(); ++j)
    {
        const auto in = unit(line_[j].x - line_[j - 1].x, line_[j].y - line_[j - 1].y);
        const auto out = unit(line_[j + 1].x - line_[j].x, line_[j + 1].y - line_[j].y);
        const float side = in.x * out.y - in.y * out.x > 0.0f ? -1.0f : 1.0f; // away from the turn
        const Vertex normalIn{side * -in.y, side * in.x}, normalOut{side * -out.y, side * out.x};
        auto bisector = unit(normalIn.x + normalOut.x, normalIn.y + normalOut.y);
        if (bisector.x == 0.0f && bisector.y == 0.0f) bisector = in; // turned right back: cut at the tip
        bevels_[j] = {bisector, bisector.x * normalIn.x + bisector.y * normalIn.y};
    }
}

std::pair<std::size_t, std::size_t> TraceStroke::segmentsNear(float cx)
{
    // From the first segment that ends at or right of cx − reach to the last that starts at or
    // left of cx + reach; walked on from the last column's when moving right.
    auto [first, last] = cx >= nearX_ ? near_ : std::pair<std::size_t, std::size_t>{0, 0};
    while (first + 1 < line_.size() && line_[first + 1].x < cx - reach_)
        ++first;
    last = std::max(last, first);
    while (last + 1 < line_.size() && line_[last].x <= cx + reach_)
        ++last;
    near_ = {first, last};
    nearX_ = cx;
    return near_;
}

float TraceStroke::capShare(std::size_t end, float x, float y) const
{
    // Along the end segment, inwards from its end point, in pixels.
    const bool first = end == 0;
    const auto a = line_[end], b = first ? line_[1] : line_[end - 1];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f) return 1.0f;
    const float along = ((x - a.x) * dx + (y - a.y) * dy) / length;
    return std::clamp(along + 0.5f, 0.0f, 1.0f);
}

void TraceStroke::cutByBevel(std::size_t joint, std::size_t row, float cx, float y)
{
    // How far out the pixel lies along the bevel's normal, measured as the rows of a group are.
    const auto at = line_[joint];
    const auto& bevel = bevels_[joint];
    const float out = ((cx - at.x) * bevel.out.x - at.y * bevel.out.y) + y * bevel.out.y;
    const float d = std::sqrt(distances_[row]);
    for (std::size_t k = 0; k < 2; ++k)
    {
        const float h = halfWidths_[k];
        cover_[k][kept_ + row] = static_cast<std::uint8_t>(coverLevel(d, h, h * bevel.reach - out + 0.5f));
    }
}

TraceStroke::Column TraceStroke::column(int x, int top, int bottom)
{
    if (line_.size() < 2 || x < left_ || x >= right_ || top >= bottom) return {};
    const float cx = static_cast<float>(x) + 0.5f;
    const auto [first, last] = segmentsNear(cx);
    if (first >= last) return {};
    const auto [from, to] = rowsReached(first, last, cx, top, bottom);
    if (from >= to) return {};
    measureDistances(first, last, cx, from, to);
    coverRows(cx, from, to);
    if (nearEnd(cx)) cutByCaps(cx, from, to);
    const Column kept{from, to, kept_};
    kept_ += static_cast<std::size_t>(to - from);
    return kept;
}

std::pair<int, int> TraceStroke::rowsReached(std::size_t first, std::size_t last, float cx, int top,
                                             int bottom)
{
    // The rows each segment can reach: those within reach of its part within reach of cx, no
    // further up or down than the reach left after the way across to it, and inside the band of
    // the reach around the segment's own line (a steep segment's is far narrower than its span).
    rowsOfSegments_.clear();
    int from = bottom, to = top;
    for (std::size_t i = first; i < last; ++i)
    {
        const auto a = line_[i], b = line_[i + 1];
        const auto& s = segments_[i];
        // Along the segment to cx ∓ reach, clamped to it (by min and max: no branch to mispredict).
        const auto within = [&s](float x) { return min(max(x, 0.0f), s.dx); };
        const float y0 = a.y + s.slope * within(cx - reach_ - a.x);
        const float y1 = s.slope == 0.0f ? b.y : a.y + s.slope * within(cx + reach_ - a.x);
        const float across = std::max({a.x - cx, cx - b.x, 0.0f});
        const float upDown =
            across > 0.0f ? std::sqrt(std::max(0.0f, reach_ * reach_ - across * across)) : reach_;
        float above = std::min(y0, y1) - upDown, below = std::max(y0, y1) + upDown;
        if (s.dx > 0.0f)
        {
            const float atCx = a.y + s.slope * (cx - a.x);
            above = std::max(above, atCx - s.band);
            below = std::min(below, atCx + s.band);
        }
        const int low = std::max(top, floorOf(above));
        const int high = std::min(bottom, ceilOf(below));
        rowsOfSegments_.emplace_back(low, high);
        if (low < high)
        {
            from = std::min(from, low);
            to = std::max(to, high);
        }
    }
    return {from, to};
}

void TraceStroke::measureDistances(std::size_t first, std::size_t last, float cx, int from, int to)
{
    // Whole groups of four, and room for a segment's last group to run past the column's rows.
    const auto rows = static_cast<std::size_t>(to - from);
    const std::size_t room = (rows + lanes - 1) / lanes * lanes + 2 * lanes;
    if (distances_.size() < room)
    {
        distances_.resize(room);
        joints_.resize(room);
    }
    for (auto& cover : cover_)
        if (cover.size() < kept_ + room) cover.resize(std::max(kept_ + room, 2 * cover.size()));
    // No row is near the line, nor cut by a joint, until a segment reaches it.
    for (std::size_t r = 0; r < room; r += lanes)
    {
        store(&distances_[r], splat(INFINITY));
        storeInts(&joints_[r], splatInt(-1));
    }

    // Each row's squared distance to the nearest segment, and the joint whose bevel may cut the
    // row when that point is a joint (−1 where none does). A segment's last group of rows may run
    // past its own rows: a distance to any segment is a distance to the line, so the nearest stays
    // the nearest. The buffers are held as plain pointers: the vectors' own would be read again
    // after each store.
    float* const distances = distances_.data();
    std::int32_t* const joints = joints_.data();
    for (std::size_t i = first; i < last; ++i)
    {
        const auto [low, high] = rowsOfSegments_[i - first];
        if (low >= high) continue;
        const auto a = line_[i];
        const auto& segment = segments_[i];
        const float dx = segment.dx, dy = segment.dy, inverse = segment.inverseLength;
        const float ax = cx - a.x;
        // Both ends joining smoothly: a bevel there lies within a hair of the round joint.
        const bool smooth = bevels_[i].reach >= smoothJoint && bevels_[i + 1].reach >= smoothJoint;
        const auto bevelAt = [&](std::size_t j)
        { return smooth || bevels_[j].reach == uncut ? -1 : static_cast<std::int32_t>(j); };
        const Ints startJoint = splatInt(bevelAt(i)), endJoint = splatInt(bevelAt(i + 1));
        Floats y = splat(static_cast<float>(low) + 0.5f) + Floats{0.0f, 1.0f, 2.0f, 3.0f};
        for (int r = low; r < high; r += lanes, y += static_cast<float>(lanes))
        {
            // Where along the segment each row's nearest point lies, and that point's squared distance.
            const auto at = static_cast<std::size_t>(r - from);
            const Floats ay = y - a.y;
            const Floats along = (ax * dx + ay * dy) * inverse;
            const Floats t = max(splat(0.0f), min(splat(1.0f), along));
            const Floats ex = ax - t * dx, ey = ay - t * dy;
            const Floats squared = ex * ex + ey * ey;
            const Floats distance = load(distances + at);
            const Ints closer = squared < distance;
            // −1 has every bit set: rows beyond neither end take it whole.
            const Ints atStart = along <= 0.0f, atEnd = along >= 1.0f;
            const Ints joint = (atStart & startJoint) | (atEnd & endJoint) | ~(atStart | atEnd);
            store(distances + at, closer ? squared : distance);
            storeInts(joints + at, closer ? joint : loadInts(joints + at));
        }
    }
}

void TraceStroke::coverRows(float cx, int from, int to)
{
    const auto rows = static_cast<std::size_t>(to - from);
    // The half widths and buffers held apart from the members: a byte stored may be any object's,
    // so a member would be read again after each store.
    const auto [glowHalf, coreHalf] = halfWidths_;
    const float* const distances = distances_.data();
    const std::int32_t* const joints = joints_.data();
    std::uint8_t* const glow = cover_[0].data() + kept_;
    std::uint8_t* const core = cover_[1].data() + kept_;
    for (std::size_t r = 0; r < rows; r += lanes)
    {
        const Floats d = squareRoot(load(distances + r));
        storeBytes(glow + r, core + r, __builtin_convertvector(coverLevel(d, glowHalf), Ints),
                   __builtin_convertvector(coverLevel(d, coreHalf), Ints));
        // The few rows whose nearest point is a joint that turns, one at a time.
        const Ints joint = loadInts(joints + r);
        if (!allNone(joint))
            for (std::size_t lane = 0; lane < lanes && r + lane < rows; ++lane)
                if (joint[lane] >= 0)
                    cutByBevel(static_cast<std::size_t>(joint[lane]), r + lane, cx,
                               static_cast<float>(from + static_cast<int>(r + lane)) + 0.5f);
    }
}

bool TraceStroke::nearEnd(float cx) const
{
    return std::abs(cx - line_.front().x) < reach_ + 1.0f || std::abs(cx - line_.back().x) < reach_ + 1.0f;
}

void TraceStroke::cutByCaps(float cx, int from, int to)
{
    // Near either end the butt cap, square to the end segment, cuts the stroke: only there, as
    // further on the trace may pass behind the cap's line.
    for (std::size_t r = 0; r < static_cast<std::size_t>(to - from); ++r)
    {
        const float y = static_cast<float>(from + static_cast<int>(r)) + 0.5f;
        float share = 1.0f;
        for (const std::size_t end : {std::size_t{0}, line_.size() - 1})
            if (std::abs(cx - line_[end].x) < reach_ + 1.0f) share *= capShare(end, cx, y);
        for (auto& cover : cover_)
            cover[kept_ + r] = static_cast<std::uint8_t>(static_cast<float>(cover[kept_ + r]) * share + 0.5f);
    }
}

} // namespace q51::traces
