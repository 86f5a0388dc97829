#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace q51::traces
{

// An anti-aliased stroke of a trace (a polyline running left to right) on a pixel grid, one pixel
// column at a time, for two widths at once: the scope draws a soft wide stroke under a narrow one.
// A pixel's cover is the share of it within the band of the stroke's width around the line, taken
// across the line (exact where the line runs straight along the grid); joins are bevelled and the
// ends butt, as JUCE strokes the same line. Where the line folds back on itself within a pixel (a
// trace denser than the pixels) the nearer fold alone covers it. Pure arithmetic, no drawing.
class TraceStroke
{
public:
    struct Vertex
    {
        float x = 0, y = 0;
    };

    TraceStroke() = default;
    // `line` in pixels, x never decreasing; `widths` in pixels, the two strokes' full widths.
    TraceStroke(std::span<const Vertex> line, std::array<float, 2> widths) { reset(line, widths); }
    // Takes another line, keeping the memory of the last (a frame allocates nothing once warm).
    void reset(std::span<const Vertex> line, std::array<float, 2> widths);

    // One column's rows top … bottom − 1, whose covers start at `at` in covers(k).
    struct Column
    {
        int top = 0, bottom = 0;
        std::size_t at = 0;
    };

    // The columns any pixel of the stroke lies in: left … right − 1.
    int left() const { return left_; }
    int right() const { return right_; }

    // Column x within rows [top, bottom): only the rows the stroke reaches, so it may be empty.
    // Its covers are kept after those of the columns asked before it since the last reset.
    // Fastest when asked left to right.
    Column column(int x, int top, int bottom);
    // The covers kept, 0 (none) … 255 (all), of width k (0 or 1), readable at least four bytes
    // past the last column's: valid until the next column or reset.
    const std::uint8_t* covers(std::size_t k) const { return cover_[k].data(); }

private:
    // The segments whose x-range comes within reach of column x's pixel centres.
    std::pair<std::size_t, std::size_t> segmentsNear(float cx);
    // How much of a pixel centred at (x, y) lies inside the butt cap of the line's end at `end`.
    float capShare(std::size_t end, float x, float y) const;

    std::vector<Vertex> line_;
    std::array<float, 2> halfWidths_{};
    float reach_ = 0; // the wider half width plus the half pixel its edge blurs over
    int left_ = 0, right_ = 0;

    // Each joint's bevel: a unit vector out of the joint square to the bevel, and the bevel's
    // distance from the joint per unit of half width. The line's ends have none.
    struct Bevel
    {
        Vertex out;
        float reach = 0;
    };
    std::vector<Bevel> bevels_;
    // Each segment's run and rise, 1 / its squared length (0 for none), slope (0 where it runs
    // straight down, as it spans no column inside) and the height of the band of the reach around it.
    struct Segment
    {
        float dx = 0, dy = 0, inverseLength = 0, slope = 0, band = 0;
    };
    std::vector<Segment> segments_;

    std::pair<std::size_t, std::size_t> near_{0, 0}; // the last column's segments, walked on from
    float nearX_ = 0;

    // The steps of a column at pixel centre cx: the rows [from, to) its segments reach (each
    // segment's own kept in rowsOfSegments_); each row's squared distance to the line and the
    // joint whose bevel may cut it; both strokes' cover of each row; the butt caps' cut, where the
    // column lies near an end.
    std::pair<int, int> rowsReached(std::size_t first, std::size_t last, float cx, int top, int bottom);
    void measureDistances(std::size_t first, std::size_t last, float cx, int from, int to);
    void coverRows(float cx, int from, int to);
    bool nearEnd(float cx) const;
    void cutByCaps(float cx, int from, int to);
    // Takes a joint's bevel off a row's cover, the joint being the row's nearest point.
    void cutByBevel(std::size_t joint, std::size_t row, float cx, float y);

    // Per row of the column: the squared distance to the line, and the joint whose bevel may cut
    // it when that is the nearest point (−1 for none).
    std::vector<std::pair<int, int>> rowsOfSegments_;
    std::vector<float> distances_;
    std::vector<std::int32_t> joints_;
    // Each width's covers of the columns asked since the last reset, the next column's from kept_.
    std::array<std::vector<std::uint8_t>, 2> cover_;
    std::size_t kept_ = 0;
};

} // namespace q51::traces
