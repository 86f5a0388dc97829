#include "ui/support/PanelShapes.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <vector>

#include <juce_events/juce_events.h>

namespace q51
{

namespace
{
// Continuous corner of radius 1, from the point 1.528 along the top edge to the point 1.528 down
// the right edge, as three cubics (the curve the panel's original platform draws).
constexpr float reach = 1.52866483f;
constexpr float c1 = 1.08849323f, c2 = 0.86840689f, e1 = 0.63149399f, e2 = 0.07491100f;
constexpr float m1 = 0.37282392f, m2 = 0.16906001f;

// Adds one corner. `corner` is the rectangle's corner point, `along` the unit vector from the
// corner back along the edge drawn so far, `next` the unit vector along the edge that follows.
void addCorner(juce::Path& p, juce::Point<float> corner, juce::Point<float> along, juce::Point<float> next,
               float r, bool continuous)
{
    auto at = [&](float a, float n) { return corner + along * (a * r) + next * (n * r); };
    if (r <= 0.0f)
    {
        p.lineTo(corner);
        return;
    }
    if (!continuous)
    {
        // Circular quarter: control points at the standard 0.5523 of the radius.
        constexpr float k = 0.55228475f;
        p.lineTo(at(1.0f, 0.0f));
        p.cubicTo(at(1.0f - k, 0.0f), at(0.0f, 1.0f - k), at(0.0f, 1.0f));
        return;
    }
    p.lineTo(at(reach, 0.0f));
    p.cubicTo(at(c1, 0.0f), at(c2, 0.0f), at(e1, e2));
    p.cubicTo(at(m1, m2), at(m2, m1), at(e2, e1));
    p.cubicTo(at(0.0f, c2), at(0.0f, c1), at(0.0f, reach));
}
} // namespace

juce::Path roundedRect(juce::Rectangle<float> r, float radius, Corner corners)
{
    juce::Path p;
    if (r.isEmpty()) return p;
    if (!std::isfinite(radius) || radius < 0.0f) radius = 0.0f;
    const float half = std::min(r.getWidth(), r.getHeight()) * 0.5f;
    const bool continuous = radius * reach <= half;
    const float rad = continuous ? radius : std::min(radius, half);
    auto radiusAt = [&](Corner c) { return has(corners, c) ? rad : 0.0f; };

    const juce::Point<float> right{1, 0}, left{-1, 0}, down{0, 1}, up{0, -1};
    const float tl = radiusAt(Corner::topLeft);
    p.startNewSubPath(r.getX() + (continuous ? tl * reach : tl), r.getY());
    addCorner(p, r.getTopRight(), left, down, radiusAt(Corner::topRight), continuous);
    addCorner(p, r.getBottomRight(), up, left, radiusAt(Corner::bottomRight), continuous);
    addCorner(p, r.getBottomLeft(), right, up, radiusAt(Corner::bottomLeft), continuous);
    addCorner(p, r.getTopLeft(), down, right, tl, continuous);
    p.closeSubPath();
    return p;
}

juce::Path capsule(juce::Rectangle<float> r)
{
    juce::Path p;
    if (r.isEmpty()) return p;
    p.addRoundedRectangle(r, std::min(r.getWidth(), r.getHeight()) * 0.5f);
    return p;
}

namespace
{
// One pass of a Gaussian blur along rows (or columns) of a single-channel image.
void blurPass(juce::Image::BitmapData& data, const std::vector<float>& kernel, bool alongRows)
{
    const int n = alongRows ? data.width : data.height;
    const int lines = alongRows ? data.height : data.width;
    const int reachPx = static_cast<int>(kernel.size() / 2);
    std::vector<float> in(static_cast<size_t>(n)), out(static_cast<size_t>(n));
    for (int line = 0; line < lines; ++line)
    {
        auto pixel = [&](int i)
        { return alongRows ? data.getPixelPointer(i, line) : data.getPixelPointer(line, i); };
        for (int i = 0; i < n; ++i)
            in[static_cast<size_t>(i)] = *pixel(i);
        for (int i = 0; i < n; ++i)
        {
            float sum = 0.0f;
            for (int k = -reachPx; k <= reachPx; ++k)
            {
                const int j = i + k;
                if (j >= 0 && j < n)
                    sum += in[static_cast<size_t>(j)] * kernel[static_cast<size_t>(k + reachPx)];
            }
            out[static_cast<size_t>(i)] = sum;
        }
        for (int i = 0; i < n; ++i)
            *pixel(i) =
                static_cast<juce::uint8>(juce::jlimit(0.0f, 255.0f, out[static_cast<size_t>(i)] + 0.5f));
    }
}

std::vector<float> gaussian(float sigma)
{
    const int half = std::max(1, static_cast<int>(std::ceil(sigma * 3.0f)));
    std::vector<float> k(static_cast<size_t>(2 * half + 1));
    float sum = 0.0f;
    for (int i = -half; i <= half; ++i)
    {
        const float v = std::exp(-0.5f * static_cast<float>(i * i) / (sigma * sigma));
        k[static_cast<size_t>(i + half)] = v;
        sum += v;
    }
    for (auto& v : k)
        v /= sum;
    return k;
}
} // namespace

namespace
{
// Blurred shadow masks, kept so that a repaint does not blur again. The key is the shape as it
// falls on the mask's pixels (so the same shape at any whole-pixel position shares one entry)
// plus the blur; the entries are bounded by count and bytes, the least recently used go first.
class ShadowMaskCache
{
public:
    juce::Image find(const std::vector<float>& key, std::uint64_t hash)
    {
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->hash == hash && it->key == key)
            {
                entries_.splice(entries_.begin(), entries_, it);
                return it->mask;
            }
        return {};
    }

    void add(std::vector<float> key, std::uint64_t hash, const juce::Image& mask)
    {
        const size_t size = static_cast<size_t>(mask.getWidth()) * static_cast<size_t>(mask.getHeight());
        if (size > maxBytes / 4) return;
        entries_.push_front({std::move(key), hash, mask, size});
        bytes_ += size;
        while (entries_.size() > maxEntries || bytes_ > maxBytes)
        {
            bytes_ -= entries_.back().bytes;
            entries_.pop_back();
        }
    }

private:
    struct Entry
    {
        std::vector<float> key;
        std::uint64_t hash;
        juce::Image mask;
        size_t bytes;
    };
    static constexpr size_t maxEntries = 256;
    static constexpr size_t maxBytes = 16u << 20;
    std::list<Entry> entries_;
    size_t bytes_ = 0;
};

// Only the message thread paints views; anything else blurs afresh and leaves the cache alone.
ShadowMaskCache* cacheForThisThread()
{
    static ShadowMaskCache cache;
    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    return mm != nullptr && mm->isThisTheMessageThread() ? &cache : nullptr;
}

std::uint64_t hashOf(const std::vector<float>& key)
{
    std::uint64_t h = 1469598103934665603ull;
    for (float v : key)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

// The shape in mask pixels, as a flat list of its elements, with the mask's size and blur.
std::vector<float> maskKey(const juce::Path& shape, const juce::AffineTransform& toMask, int w, int h,
                           float sigma)
{
    std::vector<float> key{static_cast<float>(w), static_cast<float>(h), sigma};
    juce::Path::Iterator it(shape);
    while (it.next())
    {
        key.push_back(static_cast<float>(it.elementType));
        auto add = [&](float x, float y)
        {
            toMask.transformPoint(x, y);
            key.push_back(x);
            key.push_back(y);
        };
        using E = juce::Path::Iterator::PathElementType;
        if (it.elementType == E::closePath) continue;
        add(it.x1, it.y1);
        if (it.elementType == E::quadraticTo || it.elementType == E::cubicTo) add(it.x2, it.y2);
        if (it.elementType == E::cubicTo) add(it.x3, it.y3);
    }
    return key;
}

juce::Image blurredMask(const juce::Path& shape, const juce::AffineTransform& toMask, int w, int h,
                        float sigma)
{
    juce::Image mask(juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType());
    {
        juce::Graphics mg(mask);
        mg.setColour(juce::Colours::white);
        mg.fillPath(shape, toMask);
    }
    const auto kernel = gaussian(sigma);
    juce::Image::BitmapData data(mask, juce::Image::BitmapData::readWrite);
    blurPass(data, kernel, true);
    blurPass(data, kernel, false);
    return mask;
}
} // namespace

void drawShadow(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius,
                juce::Point<float> offset)
{
    if (shape.isEmpty() || colour.isTransparent()) return;
    const auto moved = juce::AffineTransform::translation(offset);
    if (!std::isfinite(radius) || radius <= 0.0f)
    {
        g.setColour(colour);
        g.fillPath(shape, moved);
        return;
    }
    const float scale = std::max(1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const float sigma = radius * 0.5f;
    const float margin = sigma * 3.0f + 1.0f;
    const auto bounds = shape.getBoundsTransformed(moved).expanded(margin);
    if (!bounds.intersects(g.getClipBounds().toFloat().expanded(margin))) return;

    // The mask covers the whole blurred shape, its origin on a whole device pixel, so that the
    // same shape anywhere on the pixel grid reuses one mask and is drawn without resampling.
    const float x0 = std::floor(bounds.getX() * scale) / scale;
    const float y0 = std::floor(bounds.getY() * scale) / scale;
    const int w = static_cast<int>(std::ceil((bounds.getRight() - x0) * scale));
    const int h = static_cast<int>(std::ceil((bounds.getBottom() - y0) * scale));
    if (w <= 0 || h <= 0) return;
    const auto toMask = moved.translated(-x0, -y0).scaled(scale);

    juce::Image mask;
    if (auto* cache = cacheForThisThread())
    {
        auto key = maskKey(shape, toMask, w, h, sigma * scale);
        const auto hash = hashOf(key);
        mask = cache->find(key, hash);
        if (!mask.isValid())
        {
            mask = blurredMask(shape, toMask, w, h, sigma * scale);
            cache->add(std::move(key), hash, mask);
        }
    }
    else
        mask = blurredMask(shape, toMask, w, h, sigma * scale);

    g.setColour(colour);
    g.drawImageTransformed(mask, juce::AffineTransform::scale(1.0f / scale).translated(x0, y0), true);
}

void drawGlow(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, float radius)
{
    drawShadow(g, shape, colour, radius, {});
}

} // namespace q51
