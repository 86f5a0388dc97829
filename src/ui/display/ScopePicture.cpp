#include "ui/display/ScopePicture.h"

#include "ui/display/StrokePixels.h"
#include "ui/display/TraceGeometry.h"
#include "ui/display/TraceStroke.h"
#include "ui/support/DevicePixels.h"
#include "ui/support/Palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cwchar>
#include <span>
#include <type_traits>

namespace q51
{
namespace
{
// The polyline without the points that lie within a hair of the straight line past them: the
// scope draws about two samples per point of width, and the stroke's cost follows the segments.
// One pass: each point between the last kept one and the next candidate narrows the slopes a
// chord from the last kept point may take and still pass within the tolerance of it (measured
// square to the line at that point's own slope), and a point is kept when the next one's slope
// falls outside them. The samples' x grows steadily.
std::vector<juce::Point<float>> thinned(const std::vector<juce::Point<float>>& points)
{
    constexpr float tolerance = 0.1f;
    constexpr std::size_t longestRun = 32;
    std::vector<juce::Point<float>> kept{points.front()};
    kept.reserve(points.size());
    std::size_t last = 0;
    float lowest = -INFINITY, highest = INFINITY;
    for (std::size_t j = 1; j + 1 < points.size(); ++j)
    {
        const auto a = points[last], p = points[j], c = points[j + 1];
        const float slope = (p.y - a.y) / (p.x - a.x);
        const float slack = tolerance * std::sqrt(1.0f + slope * slope) / (p.x - a.x);
        lowest = std::max(lowest, slope - slack);
        highest = std::min(highest, slope + slack);
        const float next = (c.y - a.y) / (c.x - a.x);
        if (j + 1 - last > longestRun || next < lowest || next > highest)
        {
            kept.push_back(p);
            last = j;
            lowest = -INFINITY;
            highest = INFINITY;
        }
    }
    kept.push_back(points.back());
    return kept;
}

struct GridLine
{
    float share;
    float alpha;
};
constexpr std::array<GridLine, 3> gridLines{{{0.25f, 0.4f}, {0.5f, 0.9f}, {0.75f, 0.4f}}};

juce::Colour glowColour()
{
    return Palette::accent().withAlpha(0.28f);
}

// The length of [from, to] within [at, at + 1].
float overlap(float at, float from, float to)
{
    return std::clamp(std::min(at + 1.0f, to) - std::max(at, from), 0.0f, 1.0f);
}

std::uint32_t coverLevel(float share)
{
    return static_cast<std::uint32_t>(std::min(255.0f, std::round(share * 256.0f)));
}

// One row of a grid line: its cover across the middle, and at either end, where the line may
// cover part of a pixel.
struct GridRow
{
    int y;
    juce::PixelARGB colour;
    std::uint32_t left, middle, right;
};

std::vector<GridRow> gridRows(const ScopePicture& picture, const juce::AffineTransform& device)
{
    std::vector<GridRow> rows;
    const float scale = device.mat11;
    const auto area = picture.area.transformedBy(device);
    const float leftEnd = std::floor(area.getX()), rightEnd = std::ceil(area.getRight()) - 1.0f;
    for (const auto& line : gridLines)
    {
        const float centre =
            device.mat12 + scale * (picture.area.getY() + line.share * picture.area.getHeight());
        const float top = centre - scale * ScopePicture::gridWidth / 2.0f,
                    bottom = centre + scale * ScopePicture::gridWidth / 2.0f;
        for (int y = static_cast<int>(std::floor(top)); y < static_cast<int>(std::ceil(bottom)); ++y)
        {
            const float down = overlap(static_cast<float>(y), top, bottom);
            rows.push_back({y, Palette::slate().withAlpha(line.alpha).getPixelARGB(),
                            coverLevel(down * overlap(leftEnd, area.getX(), area.getRight())),
                            coverLevel(down),
                            coverLevel(down * overlap(rightEnd, area.getX(), area.getRight()))});
        }
    }
    return rows;
}

// The trace's cover for a run of columns, kept for the whole frame so that the pixels can be
// written a band of rows at a time, while those rows are in the cache. One serves every frame of
// the thread, so that a frame allocates nothing once warm.
struct TraceCover
{
    struct Column
    {
        int top = 0, bottom = 0;
        std::size_t at = 0; // where its rows' covers start in glow and core
    };
    static constexpr int band = 16; // rows written together

    int left = 0;
    std::vector<Column> columns;
    const std::uint8_t* glow = nullptr; // the stroke's covers of each width, kept for the frame
    const std::uint8_t* core = nullptr;
    // The columns that reach each band of rows (band b holds rows 16 b … 16 b + 15 from the
    // first band's), listed band after band: a band visits only those.
    int firstBand = 0;
    std::vector<std::size_t> bandStarts;
    std::vector<int> bandColumns;

    // The columns reaching the band that holds row y.
    std::span<const int> reaching(int y) const
    {
        const auto b = static_cast<std::size_t>(floorDiv(y, band) - firstBand);
        if (b + 1 >= bandStarts.size()) return {};
        return std::span<const int>(bandColumns).subspan(bandStarts[b], bandStarts[b + 1] - bandStarts[b]);
    }

    static int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
    std::vector<traces::TraceStroke::Vertex> vertices;
    traces::TraceStroke stroke;

    static TraceCover& of(const ScopePicture& picture, const juce::AffineTransform& device,
                          juce::Rectangle<int> bounds)
    {
        thread_local TraceCover cover;
        cover.measure(picture, device, bounds);
        return cover;
    }

private:
    void measure(const ScopePicture& picture, const juce::AffineTransform& device,
                 juce::Rectangle<int> bounds)
    {
        columns.clear();
        vertices.clear();
        if (picture.trace.size() < 2) return;
        for (const auto& p : picture.trace)
        {
            const auto d = p.transformedBy(device);
            vertices.push_back({d.x, d.y});
        }
        const float scale = device.mat11;
        stroke.reset(vertices, {ScopePicture::glowWidth * scale, ScopePicture::lineWidth * scale});
        left = std::max(bounds.getX(), stroke.left());
        const int right = std::min(bounds.getRight(), stroke.right());
        for (int x = left; x < right; ++x)
        {
            const auto column = stroke.column(x, bounds.getY(), bounds.getBottom());
            const auto rows = static_cast<std::size_t>(std::max(0, column.bottom - column.top));
            columns.push_back({column.top, column.top + static_cast<int>(rows), column.at});
        }
        glow = stroke.covers(0);
        core = stroke.covers(1);
        sortIntoBands(bounds);
    }

    void sortIntoBands(juce::Rectangle<int> bounds)
    {
        firstBand = floorDiv(bounds.getY(), band);
        const int bands = floorDiv(bounds.getBottom() - 1, band) - firstBand + 1;
        bandStarts.assign(static_cast<std::size_t>(std::max(0, bands)) + 1, 0);
        const auto bandsOf = [this](const Column& c) {
            return std::pair{floorDiv(c.top, band) - firstBand, floorDiv(c.bottom - 1, band) - firstBand};
        };
        for (const auto& c : columns)
            if (c.top < c.bottom)
                for (auto [b, last] = bandsOf(c); b <= last; ++b)
                    ++bandStarts[static_cast<std::size_t>(b) + 1];
        for (std::size_t b = 1; b < bandStarts.size(); ++b)
            bandStarts[b] += bandStarts[b - 1];
        bandColumns.resize(bandStarts.back());
        auto next = bandStarts;
        for (std::size_t x = 0; x < columns.size(); ++x)
            if (columns[x].top < columns[x].bottom)
                for (auto [b, last] = bandsOf(columns[x]); b <= last; ++b)
                    bandColumns[next[static_cast<std::size_t>(b)]++] = static_cast<int>(x);
    }
};

// Fills `count` words with one: the C library's wide-character fill writes a 32-bit word at a
// time with its fastest string instructions, which a plain loop of stores does not reach.
void fillWords(std::uint8_t* first, int count, std::uint32_t word)
{
    if constexpr (sizeof(wchar_t) == sizeof(std::uint32_t))
        std::wmemset(reinterpret_cast<wchar_t*>(first), static_cast<wchar_t>(word),
                     static_cast<std::size_t>(count));
    else
        std::fill_n(reinterpret_cast<std::uint32_t*>(first), count, word);
}

// Writes the picture into one image format's pixels, as JUCE's renderer blends a colour at each
// pixel's cover; only inside the clip's rectangles. A band of rows at a time: the ground, the grid
// and the trace's pixels of those rows, while they are in the cache.
template <class Pixel> class PixelWriter
{
public:
    PixelWriter(const juce::Image::BitmapData& pixels, juce::Point<int> origin,
                const juce::RectangleList<int>& clip, const ScopePicture& picture,
                const juce::AffineTransform& device)
        : pixels_(pixels), origin_(origin), picture_(picture), grid_(gridRows(picture, device)),
          trace_(TraceCover::of(picture, device, clip.getBounds())),
          strokes_(glowColour().getPixelARGB(), Palette::accentSoft().getPixelARGB(),
                   overGround_ ? std::optional(picture.ground->getPixelARGB()) : std::nullopt)
    {
        const auto area = picture.area.transformedBy(device);
        gridLeft_ = static_cast<int>(std::floor(area.getX()));
        gridRight_ = static_cast<int>(std::ceil(area.getRight()));
    }

    void write(const juce::RectangleList<int>& clip)
    {
        constexpr int band = TraceCover::band;
        for (const auto& r : clip)
            for (int top = r.getY(); top < r.getBottom(); top = (TraceCover::floorDiv(top, band) + 1) * band)
            {
                const int bottom = std::min((TraceCover::floorDiv(top, band) + 1) * band, r.getBottom());
                if (picture_.ground)
                    for (int y = top; y < bottom; ++y)
                        fillRow(r.getX(), r.getRight(), y);
                for (const auto& row : grid_)
                    if (row.y >= top && row.y < bottom) writeGridRow(row, r);
                writeTrace(r, top, bottom);
            }
    }

private:
    Pixel* pixelAt(int x, int y) const
    {
        return reinterpret_cast<Pixel*>(pixels_.getPixelPointer(x - origin_.x, y - origin_.y));
    }

    void fillRow(int left, int right, int y) const
    {
        const auto ground = picture_.ground->getPixelARGB();
        auto* p = reinterpret_cast<std::uint8_t*>(pixelAt(left, y));
        if (!picture_.ground->isOpaque())
            for (int x = left; x < right; ++x, p += pixels_.pixelStride)
                reinterpret_cast<Pixel*>(p)->blend(ground);
        else if (fillsWords_)
            fillWords(p, right - left, ground.getNativeARGB());
        else
            for (int x = left; x < right; ++x, p += pixels_.pixelStride)
                reinterpret_cast<Pixel*>(p)->set(ground);
    }

    void writeGridRow(const GridRow& row, const juce::Rectangle<int>& r) const
    {
        int left = std::max(r.getX(), gridLeft_), right = std::min(r.getRight(), gridRight_);
        const auto blendAt = [&](int x)
        {
            pixelAt(x, row.y)->blend(row.colour, x == gridLeft_        ? row.left
                                                 : x == gridRight_ - 1 ? row.right
                                                                       : row.middle);
        };
        if (!overGround_)
        {
            for (int x = left; x < right; ++x)
                blendAt(x);
            return;
        }
        // Over an opaque ground the row's middle is one colour, filled as the ground is; only its
        // end pixels take blends of their own.
        if (left == gridLeft_) blendAt(left++);
        if (right == gridRight_ && right > left) blendAt(--right);
        auto middle = picture_.ground->getPixelARGB();
        middle.blend(row.colour, row.middle);
        if (left < right)
            fillWords(reinterpret_cast<std::uint8_t*>(pixelAt(left, row.y)), right - left,
                      middle.getNativeARGB());
    }

    // The trace's pixels in rows [top, bottom) of r, column by column.
    void writeTrace(const juce::Rectangle<int>& r, int top, int bottom) const
    {
        const bool gridInBand = crossesGrid(top, bottom);
        for (const int index : trace_.reaching(top))
        {
            const int x = trace_.left + index;
            if (x < r.getX() || x >= r.getRight()) continue;
            const auto& column = trace_.columns[static_cast<std::size_t>(index)];
            const int from = std::max(column.top, top), to = std::min(column.bottom, bottom);
            if (from >= to) continue;
            const auto at = column.at + static_cast<std::size_t>(from - column.top);
            auto* first = reinterpret_cast<std::uint8_t*>(pixelAt(x, from));
            if (overGround_ && !(gridInBand && crossesGrid(from, to)))
                strokes_.writeOverGround(pixels_, first, to - from, trace_.glow + at, trace_.core + at);
            else
                strokes_.blendDown(pixels_, first, to - from, trace_.glow + at, trace_.core + at);
        }
    }

    bool crossesGrid(int from, int to) const
    {
        return std::any_of(grid_.begin(), grid_.end(),
                           [&](const GridRow& row) { return row.y >= from && row.y < to; });
    }

    const juce::Image::BitmapData& pixels_;
    juce::Point<int> origin_;
    const ScopePicture& picture_;
    const bool fillsWords_ =
        std::is_same_v<Pixel, juce::PixelARGB> && pixels_.pixelStride == sizeof(std::uint32_t);
    // Over an opaque ground the grid's rows and, away from them, the trace's pixels follow from
    // their covers.
    const bool overGround_ = fillsWords_ && picture_.ground && picture_.ground->isOpaque();
    const std::vector<GridRow> grid_;
    const TraceCover& trace_;
    const StrokePixels strokes_;
    int gridLeft_ = 0, gridRight_ = 0;
};
} // namespace

ScopePicture ScopePicture::of(juce::Rectangle<float> area, std::span<const float> s, bool wide,
                              std::optional<juce::Colour> ground)
{
    ScopePicture picture{area, ground, {}};
    const float w = area.getWidth(), h = area.getHeight();
    const int window = traces::scopeWindow(wide);
    const int start = traces::scopeTriggerStart(s, window);
    const int count = std::min(window, static_cast<int>(s.size()) - start);
    if (count < 2) return picture;
    std::vector<juce::Point<float>> points(static_cast<std::size_t>(count));
    for (int j = 0; j < count; ++j)
        points[static_cast<std::size_t>(j)] = {
            area.getX() + static_cast<float>(j) * w / static_cast<float>(window - 1),
            area.getY() + static_cast<float>(traces::scopeY(s[static_cast<std::size_t>(start + j)], h))};
    picture.trace = thinned(points);
    return picture;
}

bool ScopePicture::drawOnDevice(juce::Graphics& g) const
{
    const auto device = devicePixels(g);
    if (!device || !device->upright() || !device->image.isValid()) return false;
    if (device->nothingShows) return true;
    const auto format = device->image.getFormat();
    // A stroke keeps its width in every direction only under an even scale.
    if (device->clip == nullptr || (format != juce::Image::ARGB && format != juce::Image::RGB) ||
        std::abs(device->transform.mat00 - device->transform.mat11) > 1.0e-4f)
        return false;

    juce::RectangleList<int> clip(*device->clip);
    clip.clipTo(device->image.getBounds());
    const auto bounds = clip.getBounds();
    if (bounds.isEmpty()) return true;
    auto image = device->image;
    const juce::Image::BitmapData pixels(image, bounds.getX(), bounds.getY(), bounds.getWidth(),
                                         bounds.getHeight(), juce::Image::BitmapData::readWrite);
    if (format == juce::Image::ARGB)
        PixelWriter<juce::PixelARGB>(pixels, bounds.getPosition(), clip, *this, device->transform)
            .write(clip);
    else
        PixelWriter<juce::PixelRGB>(pixels, bounds.getPosition(), clip, *this, device->transform).write(clip);
    return true;
}

void ScopePicture::drawWithPaths(juce::Graphics& g) const
{
    if (ground) g.fillAll(*ground);
    for (const auto& line : gridLines)
    {
        const float y = area.getY() + line.share * area.getHeight();
        g.setColour(Palette::slate().withAlpha(line.alpha));
        g.drawLine(area.getX(), y, area.getRight(), y, gridWidth);
    }
    if (trace.size() < 2) return;
    juce::Path path;
    path.preallocateSpace(static_cast<int>(3 * trace.size() + 3));
    path.startNewSubPath(trace.front());
    for (std::size_t i = 1; i < trace.size(); ++i)
        path.lineTo(trace[i]);
    // Bevelled joints: a thousand short segments look the same and stroke much faster.
    g.setColour(glowColour());
    g.strokePath(path, juce::PathStrokeType(glowWidth, juce::PathStrokeType::beveled));
    g.setColour(Palette::accentSoft());
    g.strokePath(path, juce::PathStrokeType(lineWidth, juce::PathStrokeType::beveled));
}

} // namespace q51
