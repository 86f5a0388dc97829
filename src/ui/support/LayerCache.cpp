/*
 * Caches one drawn layer as an image on the device's pixel grid and copies it back. placementOf
 * works out which whole device pixels an area covers. matches decides whether the cached image
 * still fits that placement, and prepare clears or replaces the image and records the placement.
 * After each redraw, findRuns splits every image row into runs by opacity. blit copies those runs
 * straight into the software renderer's memory through copyByRuns, one clip rectangle at a time,
 * or falls back to JUCE's transformed image draw. image_, runs_ and rowRuns_ must agree, so
 * findRuns has to run after every redraw and before any copy.
 */
#include "ui/support/LayerCache.h"

#include "ui/support/DevicePixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace q51
{
namespace
{
// Rows this far ahead of the copy are fetched into the cache while it works.
constexpr int prefetchRows = 4;

// Two maps place a layer's pixels alike when they differ by far less than a pixel's 1/256 steps.
bool samePlace(const juce::AffineTransform& a, const juce::AffineTransform& b)
{
    constexpr float tolerance = 1.0e-3f;
    return std::abs(a.mat00 - b.mat00) < tolerance && std::abs(a.mat01 - b.mat01) < tolerance &&
           std::abs(a.mat02 - b.mat02) < tolerance && std::abs(a.mat10 - b.mat10) < tolerance &&
           std::abs(a.mat11 - b.mat11) < tolerance && std::abs(a.mat12 - b.mat12) < tolerance;
}
} // namespace

std::optional<juce::AffineTransform> LayerCache::deviceTransform(juce::Graphics& g)
{
    const auto pixels = devicePixels(g);
    // None when devicePixels finds no software pixels behind g; draw then paints straight into g.
    if (!pixels) return std::nullopt;
    return pixels->transform;
}

std::optional<LayerCache::Placement> LayerCache::placementOf(juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto device = deviceTransform(g);
    // A copy lands on whole pixels only under a scale and a shift.
    if (!device || device->mat01 != 0.0f || device->mat10 != 0.0f || device->mat00 <= 0.0f ||
        device->mat11 <= 0.0f)
        return std::nullopt;
    // Example: area x 10…30 under scale 1.25 and shift 0.3 maps to 12.8…37.8, so pixels spans
    // 12…38 (26 wide) and toImage maps x 10 to 0.8 in the image. A device map shifted by whole
    // pixels moves pixels but leaves toImage unchanged, so the cached image still matches.
    const auto pixels = area.toFloat().transformedBy(*device).getSmallestIntegerContainer();
    if (pixels.isEmpty()) return std::nullopt;
    return Placement{
        area, *device, pixels,
        device->translated(static_cast<float>(-pixels.getX()), static_cast<float>(-pixels.getY()))};
}

bool LayerCache::matches(const Placement& placement) const
{
    // The image must exist (invalidate empties it), the area must be equal in caller coordinates,
    // the size must be the image's, and toImage must agree within samePlace's tolerance; where the
    // image sits on the device does not matter.
    return image_.isValid() && placement.area == placement_.area &&
           placement.pixels.getWidth() == image_.getWidth() &&
           placement.pixels.getHeight() == image_.getHeight() &&
           samePlace(placement.toImage, placement_.toImage);
}

juce::Image& LayerCache::prepare(const Placement& placement)
{
    const int w = placement.pixels.getWidth(), h = placement.pixels.getHeight();
    // At the same size the allocation is reused but cleared, because paint draws over it and
    // findRuns would count any leftover non-zero pixel as content.
    if (image_.isValid() && image_.getWidth() == w && image_.getHeight() == h)
        image_.clear(image_.getBounds());
    else
        image_ = juce::Image(juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    // Recorded before paint runs, so draw's addTransform(placement_.toImage) and every later
    // matches call use this placement.
    placement_ = placement;
    return image_;
}

void LayerCache::findRuns()
{
    // Opaque runs shorter than this are blended with their neighbours rather than copied apart, and
    // clear gaps shorter than this between blended runs are blended over.
    constexpr int shortRun = 16, shortGap = 8;
    // Rebuilt on every redraw: rowRuns_ ends with height + 1 entries, and row y's runs are runs_
    // from rowRuns_[y] up to rowRuns_[y + 1].
    runs_.clear();
    rowRuns_.clear();
    const juce::Image::BitmapData pixels(image_, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
    {
        rowRuns_.push_back(runs_.size());
        const auto* row = reinterpret_cast<const juce::PixelARGB*>(pixels.getLinePointer(y));
        const auto kindAt = [row](int at)
        {
            // Clear means all four bytes 0: only that pixel blends to nothing.
            const auto alpha = row[at].getAlpha();
            return row[at].getNativeARGB() == 0 ? RunKind::clear
                   : alpha == 255               ? RunKind::opaque
                                                : RunKind::translucent;
        };
        for (int x = 0; x < pixels.width;)
        {
            auto kind = kindAt(x);
            int end = x + 1;
            while (end < pixels.width && kindAt(end) == kind)
                ++end;
            // Example: an opaque stretch of 10 pixels, under 16, is treated as translucent so it
            // can join a translucent neighbour; blending an opaque pixel still replaces the
            // target.
            if (kind == RunKind::opaque && end - x < shortRun) kind = RunKind::translucent;
            if (kind != RunKind::clear)
            {
                // A last run exists only when runs_ has grown past this row's first index, so
                // merging never reaches into the previous row.
                auto* last = runs_.size() > rowRuns_.back() ? &runs_.back() : nullptr;
                // Example: a translucent run ending at 20 and the next starting at 25 leave a gap
                // of 5, under 8, so the first run is stretched to the second's end and the clear
                // pixels between are blended as well. An opaque or solid last run always starts a
                // new one.
                if (last != nullptr && kind == RunKind::translucent && last->kind == RunKind::translucent &&
                    x - last->end < shortGap)
                    last->end = end;
                else if (kind == RunKind::opaque)
                    addOpaqueRun(row, x, end);
                else
                    runs_.push_back({x, end, kind});
            }
            x = end;
        }
    }
    // The closing entry, so rowRuns_[y + 1] exists for the last row too.
    rowRuns_.push_back(runs_.size());
}

void LayerCache::addOpaqueRun(const juce::PixelARGB* row, int start, int end)
{
    constexpr int solidRun = 32;
    int copied = start; // the start of the pixels not yet in a run
    for (int x = start; x < end;)
    {
        int same = x + 1;
        while (same < end && row[same].getNativeARGB() == row[x].getNativeARGB())
            ++same;
        // Example: an opaque run 0…100 whose pixels 20…70 share one value gives opaque 0…20, solid
        // 20…70 (50 pixels, at least 32) and opaque 70…100; shorter stretches of one value stay
        // inside the opaque runs.
        if (same - x >= solidRun)
        {
            if (copied < x) runs_.push_back({copied, x, RunKind::opaque});
            runs_.push_back({x, same, RunKind::solid, row[x]});
            copied = same;
        }
        x = same;
    }
    // The tail after the last solid stretch, or the whole run when no stretch was long enough.
    if (copied < end) runs_.push_back({copied, end, RunKind::opaque});
}

namespace
{
// Four premultiplied ARGB pixels at a time onto a row of ARGB ones, as JUCE blends each (every
// channel: the source plus the target times 256 − the source's alpha, over 256, kept to 255).
// GCC's vector extensions, with no byte shuffles: two SSE2 registers' worth, or the like elsewhere.
using Pixels4 = std::uint32_t __attribute__((vector_size(16)));
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
using Words16 = std::uint16_t __attribute__((vector_size(32)));

void blendFourAtATime(std::uint8_t*& target, const juce::PixelARGB*& source, int& count)
{
    // Advances target, source and count through its references, leaving fewer than four pixels for
    // copyRun's per-pixel loop.
    for (; count >= 4; count -= 4, target += 16, source += 4)
    {
        Pixels4 from, to;
        std::memcpy(&from, source, 16);
        std::memcpy(&to, target, 16);
        auto alpha = from >> 24; // each pixel's alpha in all four of its bytes
        alpha |= alpha << 8;
        alpha |= alpha << 16;
        // Works per byte in 16-bit lanes, so the product, at most 255 × 256, cannot overflow: a
        // source channel of 100 at alpha 128 over a target channel of 200 gives 100 + 200 × 128 /
        // 256 = 200.
        auto sum = __builtin_convertvector(reinterpret_cast<Bytes16&>(from), Words16) +
                   ((__builtin_convertvector(reinterpret_cast<Bytes16&>(to), Words16) *
                     (256 - __builtin_convertvector(reinterpret_cast<Bytes16&>(alpha), Words16))) >>
                    8);
        // Narrowing to bytes keeps only the low byte, so sums are capped first.
        sum = sum > 255 ? 255 : sum;
        const auto blended = __builtin_convertvector(sum, Bytes16);
        std::memcpy(target, &blended, 16);
    }
}

// One run onto a row of the target: opaque pixels replace what is there (as blending them would),
// translucent ones blend as JUCE's own image copy blends them.
template <class Target>
void copyRun(std::uint8_t* target, int targetStride, const juce::PixelARGB* source, int count, bool opaque,
             const juce::PixelARGB* solid)
{
    constexpr bool argb = std::is_same_v<Target, juce::PixelARGB>;
    if (solid != nullptr)
    {
        // Solid runs never read source. A tightly packed ARGB row is filled with the colour's
        // 32-bit value; any other target sets pixel by pixel through the target type's set.
        if (argb && targetStride == sizeof(std::uint32_t))
            std::fill_n(reinterpret_cast<std::uint32_t*>(target), count, solid->getNativeARGB());
        else
            for (int i = 0; i < count; ++i, target += targetStride)
                reinterpret_cast<Target*>(target)->set(*solid);
        return;
    }
    // Only an ARGB target with a 4-byte stride takes a plain memcpy. An RGB target has another
    // layout, so its opaque runs go through blend, which for alpha 255 replaces the pixel.
    if constexpr (argb)
        if (opaque && targetStride == sizeof(juce::PixelARGB))
        {
            std::memcpy(target, source, static_cast<std::size_t>(count) * sizeof(juce::PixelARGB));
            return;
        }
    // Translucent ARGB rows blend four pixels at a time first, and the loop below finishes the
    // remainder; in every other case the loop blends each pixel.
    if (argb && !opaque && targetStride == sizeof(juce::PixelARGB)) blendFourAtATime(target, source, count);
    for (int i = 0; i < count; ++i, target += targetStride)
        reinterpret_cast<Target*>(target)->blend(source[i]);
}
} // namespace

void LayerCache::prefetchRow(std::uint8_t* target, int targetStride, const std::uint8_t* source, int row,
                             int left, int right) const
{
    // One prefetch per 64 bytes of a run's span, in each buffer.
    constexpr int line = 64;
    for (auto run = rowRuns_[static_cast<std::size_t>(row)];
         run < rowRuns_[static_cast<std::size_t>(row) + 1]; ++run)
    {
        const auto& r = runs_[run];
        const int start = std::max(r.start, left), end = std::min(r.end, right);
        // target points at column left, so target offsets count from left, while source is the
        // start of the image row with 4 bytes a pixel, so source offsets use start directly. Hint
        // 1 asks for writing, 0 for reading.
        for (int at = (start - left) * targetStride; at < (end - left) * targetStride; at += line)
            __builtin_prefetch(target + at, 1);
        if (r.kind != RunKind::solid)
            for (int at = start * 4; at < end * 4; at += line)
                __builtin_prefetch(source + at, 0);
    }
}

bool LayerCache::copyByRuns(juce::Graphics& g, const Placement& placement) const
{
    auto device = devicePixels(g);
    // Returning false hands the copy to blit's JUCE path: no software pixels, no clip list, or a
    // format other than ARGB or RGB.
    if (!device || !device->image.isValid()) return false;
    // True with nothing written: when nothing shows, the fallback draw is not needed either.
    if (device->nothingShows) return true;
    const auto format = device->image.getFormat();
    if (device->clip == nullptr || (format != juce::Image::ARGB && format != juce::Image::RGB)) return false;

    // into is opened over just the layer's pixels inside the device image, so its rows and columns
    // count from target's corner.
    const auto target = placement.pixels.getIntersection(device->image.getBounds());
    if (target.isEmpty()) return true;
    const juce::Image::BitmapData into(device->image, target.getX(), target.getY(), target.getWidth(),
                                       target.getHeight(), juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from(image_, juce::Image::BitmapData::readOnly);
    // Each clip rectangle is cut to target, so no pixel outside the clip is written.
    for (auto part : *device->clip)
    {
        part = part.getIntersection(target);
        if (part.isEmpty()) continue;
        for (int y = part.getY(); y < part.getBottom(); ++y)
        {
            // Prefetches the row four ahead in the same clip part while this row is copied; the
            // last four rows of a part prefetch nothing.
            if (const int ahead = y + prefetchRows; ahead < part.getBottom())
                prefetchRow(into.getLinePointer(ahead - target.getY()) +
                                (part.getX() - target.getX()) * into.pixelStride,
                            into.pixelStride, from.getLinePointer(ahead - placement.pixels.getY()),
                            ahead - placement.pixels.getY(), part.getX() - placement.pixels.getX(),
                            part.getRight() - placement.pixels.getX());
            // row indexes the image and its runs. Run columns are image columns, shifted by
            // pixels.getX() into device columns and cut to the part: with pixels at x 12 and part
            // 20…30, run 0…15 becomes 20…27 and reads from image column 8.
            const int row = y - placement.pixels.getY();
            auto* targetRow = into.getLinePointer(y - target.getY());
            const auto* sourceRow = reinterpret_cast<const juce::PixelARGB*>(from.getLinePointer(row));
            for (auto run = rowRuns_[static_cast<std::size_t>(row)];
                 run < rowRuns_[static_cast<std::size_t>(row) + 1]; ++run)
            {
                const auto& r = runs_[run];
                const int start = std::max(r.start + placement.pixels.getX(), part.getX());
                const int end = std::min(r.end + placement.pixels.getX(), part.getRight());
                if (start >= end) continue;
                auto* at = targetRow + (start - target.getX()) * into.pixelStride;
                const auto* source = sourceRow + (start - placement.pixels.getX());
                const bool opaque = r.kind == RunKind::opaque;
                const auto* solid = r.kind == RunKind::solid ? &r.colour : nullptr;
                if (format == juce::Image::ARGB)
                    copyRun<juce::PixelARGB>(at, into.pixelStride, source, end - start, opaque, solid);
                else
                    copyRun<juce::PixelRGB>(at, into.pixelStride, source, end - start, opaque, solid);
            }
        }
    }
    return true;
}

void LayerCache::blit(juce::Graphics& g, const Placement& placement) const
{
    // The fast path covers every case it returns true for; only false falls through to
    // drawImageTransformed.
    if (copyByRuns(g, placement)) return;
    // The image's pixels onto the whole pixels it covers now, mapped back into the caller's
    // coordinates; the 1/64-pixel bias keeps float rounding on JUCE's untransformed copy.
    juce::Graphics::ScopedSaveState saved(g);
    // The image is blended at the context's current opacity, so 1 keeps the cached pixels as
    // drawn; saved restores the caller's state when blit returns.
    g.setOpacity(1.0f);
    g.drawImageTransformed(
        image_, juce::AffineTransform::translation(static_cast<float>(placement.pixels.getX()) + 1.0f / 64.0f,
                                                   static_cast<float>(placement.pixels.getY()) + 1.0f / 64.0f)
                    .followedBy(placement.device.inverted()));
}

} // namespace q51
