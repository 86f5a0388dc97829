#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>

#include "ui/support/LayerCache.h"

using namespace q51;

namespace
{
// A layer with antialiased edges and a translucent fill, as the panel's layers have.
void paintLayer(juce::Graphics& g)
{
    g.setColour(juce::Colours::orange.withAlpha(0.6f));
    g.fillEllipse(3.3f, 2.7f, 21.5f, 13.2f);
    g.setColour(juce::Colours::white);
    g.drawLine(1.5f, 18.2f, 28.7f, 4.1f, 1.3f);
}

juce::Image canvas(float scale)
{
    juce::Image image(juce::Image::ARGB, static_cast<int>(40 * scale), static_cast<int>(30 * scale), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    g.fillAll(juce::Colour(0xff202226));
    return image;
}

struct Painter
{
    int calls = 0;
    void operator()(juce::Graphics& g)
    {
        ++calls;
        paintLayer(g);
    }
};

// The device: a scale, then a shift in pixels (a window's face is centred by a fraction of one).
struct Device
{
    float scale = 1.0f;
    juce::Point<float> shift;
};

void onDevice(juce::Graphics& g, Device device)
{
    g.addTransform(juce::AffineTransform::scale(device.scale).translated(device.shift));
    g.setOrigin({4, 5});
}

void drawCached(LayerCache& cache, juce::Image& image, Device device, juce::Rectangle<int> area,
                std::uint64_t state, Painter& painter)
{
    juce::Graphics g(image);
    onDevice(g, device);
    cache.draw(g, area, state, [&](juce::Graphics& layer, std::uint64_t) { painter(layer); });
}

void drawCached(LayerCache& cache, juce::Image& image, float scale, juce::Rectangle<int> area,
                std::uint64_t state, Painter& painter)
{
    drawCached(cache, image, Device{scale, {}}, area, state, painter);
}
} // namespace

TEST(LayerCache, DrawsOncePerLookAndAgainWhenTheLookTheAreaOrTheScaleChanges)
{
    struct Step
    {
        juce::Rectangle<int> area;
        float scale;
        std::uint64_t state;
        int calls; // paints so far
    };
    const Step steps[] = {
        {{0, 0, 30, 20}, 1.0f, 7, 1}, // first time: drawn
        {{0, 0, 30, 20}, 1.0f, 7, 1}, // the same: copied
        {{0, 0, 30, 20}, 1.0f, 8, 2}, // another look
        {{0, 0, 30, 20}, 1.0f, 7, 3}, // one look kept, not a history
        {{0, 0, 32, 20}, 1.0f, 7, 4}, // resized
        {{1, 0, 32, 20}, 1.0f, 7, 5}, // moved
        {{1, 0, 32, 20}, 2.0f, 7, 6}, // another scale
        {{1, 0, 32, 20}, 2.0f, 7, 6},
    };
    LayerCache cache;
    Painter painter;
    for (const auto& step : steps)
    {
        auto image = canvas(step.scale);
        drawCached(cache, image, step.scale, step.area, step.state, painter);
        EXPECT_EQ(painter.calls, step.calls)
            << "area " << step.area.toString() << " scale " << step.scale << " state " << step.state;
    }
    cache.invalidate();
    auto image = canvas(2.0f);
    drawCached(cache, image, 2.0f, {1, 0, 32, 20}, 7, painter);
    EXPECT_EQ(painter.calls, 7);
}

// A layer is drawn from its look, which the cache compares whole: whatever the paint reads from the
// look is in the key, so no input can be left out of it and draw stale (with a key folded by hand
// beside the paint, a lamp read but not folded kept the unlit picture).
TEST(LayerCache, EveryPartOfTheLookDrawsAgainAndNothingElseDoes)
{
    struct Look
    {
        juce::String text;
        bool lit;
        juce::Rectangle<float> face;
        bool operator==(const Look&) const = default;
    };
    int paints = 0;
    const auto paint = [&](juce::Graphics& g, const Look& look)
    {
        ++paints;
        g.setColour(look.lit ? juce::Colours::red : juce::Colours::darkgrey);
        g.fillRect(look.face);
        g.setColour(juce::Colours::white);
        g.drawText(look.text, look.face, juce::Justification::centred);
    };
    const auto picture = [&](LayerCache& cache, const Look& look)
    {
        auto image = canvas(1.0f);
        juce::Graphics g(image);
        cache.draw(g, {0, 0, 40, 30}, look, paint);
        return image;
    };
    const auto same = [](const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt(x, y) != b.getPixelAt(x, y)) return false;
        return true;
    };
    const Look first{"A", false, {2.0f, 2.0f, 30.0f, 20.0f}};
    const Look looks[] = {
        {"B", false, first.face}, {"A", true, first.face}, {"A", false, first.face.translated(1, 0)}};
    for (const auto& changed : looks)
    {
        LayerCache cache;
        paints = 0;
        picture(cache, first);
        const auto again = picture(cache, first);
        EXPECT_EQ(paints, 1) << "an equal look is copied";
        const auto cached = picture(cache, changed);
        EXPECT_EQ(paints, 2) << "a changed look draws again";
        LayerCache fresh;
        EXPECT_TRUE(same(cached, picture(fresh, changed))) << "the picture of the look it was given";
        EXPECT_FALSE(same(cached, again));
    }
}

TEST(LayerCache, TheCopyLooksLikeDrawingDirectlyAtAnyScale)
{
    // Whole and fractional scales, some with the face's sub-pixel centring: the copy sits on the
    // same pixels as drawing afresh, so edges and text are as sharp.
    const Device devices[] = {
        {1.0f, {}},  {2.0f, {}}, {0.9f, {0.2f, 0.0f}}, {1.25f, {}}, {1.5f, {0.5f, 0.25f}},
        {1.75f, {}}, {1.8f, {}}, {2.25f, {0.3f, 0.7f}}};
    for (const auto device : devices)
    {
        auto direct = canvas(device.scale);
        {
            juce::Graphics g(direct);
            onDevice(g, device);
            paintLayer(g);
        }
        LayerCache cache;
        Painter painter;
        auto first = canvas(device.scale), again = canvas(device.scale);
        drawCached(cache, first, device, {0, 0, 30, 20}, 1, painter);
        drawCached(cache, again, device, {0, 0, 30, 20}, 1, painter);
        ASSERT_EQ(painter.calls, 1) << "scale " << device.scale;
        int worst = 0;
        for (int y = 0; y < direct.getHeight(); ++y)
            for (int x = 0; x < direct.getWidth(); ++x)
            {
                const auto a = direct.getPixelAt(x, y), b = again.getPixelAt(x, y);
                EXPECT_EQ(b, first.getPixelAt(x, y));
                worst =
                    std::max({worst, std::abs(a.getRed() - b.getRed()), std::abs(a.getGreen() - b.getGreen()),
                              std::abs(a.getBlue() - b.getBlue())});
            }
        // Blending the layer over the ground once, rather than each shape in turn, rounds differently.
        EXPECT_LE(worst, 2) << "scale " << device.scale << " shift " << device.shift.toString();
    }
}

TEST(LayerCache, KeepsTheImageAcrossMovesByWholePixelsOnly)
{
    struct Step
    {
        Device device;
        int calls; // paints so far
    };
    // At 1.5 a point is 1.5 pixels: a 2-point move is 3 whole pixels, a 1-point move is not.
    const Step steps[] = {
        {{1.5f, {}}, 1},
        {{1.5f, {3.0f, -6.0f}}, 1},
        {{1.5f, {1.5f, 0.0f}}, 2},
        {{1.5f, {1.75f, 0.0f}}, 3},
        {{1.5f, {2.75f, 1.0f}}, 3},
    };
    LayerCache cache;
    Painter painter;
    for (const auto& step : steps)
    {
        auto image = canvas(2.0f);
        drawCached(cache, image, step.device, {2, 1, 30, 20}, 1, painter);
        EXPECT_EQ(painter.calls, step.calls) << "shift " << step.device.shift.toString();
    }
}

TEST(LayerCache, DrawsDirectlyUnderARotation)
{
    LayerCache cache;
    Painter painter;
    for (int i = 0; i < 2; ++i)
    {
        auto image = canvas(1.0f);
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::rotation(0.3f));
        cache.draw(g, {0, 0, 30, 20}, std::uint64_t{1},
                   [&](juce::Graphics& layer, std::uint64_t) { painter(layer); });
    }
    EXPECT_EQ(painter.calls, 2);
}

TEST(LayerCache, DrawsStraightThroughWhileAskedTo)
{
    LayerCache cache;
    Painter painter;
    auto image = canvas(1.0f);
    drawCached(cache, image, 1.0f, {0, 0, 30, 20}, 1, painter);
    {
        const LayerCache::ScopedDirectDrawing direct;
        drawCached(cache, image, 1.0f, {0, 0, 30, 20}, 1, painter);
        drawCached(cache, image, 1.0f, {0, 0, 30, 20}, 1, painter);
    }
    EXPECT_EQ(painter.calls, 3);
    drawCached(cache, image, 1.0f, {0, 0, 30, 20}, 1, painter);
    EXPECT_EQ(painter.calls, 3);
}

TEST(LayerCache, TheCopyIsJucesOwnImageCopyPixelForPixel)
{
    // The copy skips clear pixels, copies opaque ones, fills long stretches of one colour and blends
    // the rest; the picture must be the one JUCE's image copy gives, on both kinds of target and
    // under clips of rectangles or a path.
    juce::Image layer(juce::Image::ARGB, 80, 20, true, juce::SoftwareImageType());
    {
        juce::Graphics g(layer);
        g.setColour(juce::Colours::teal);
        g.fillRect(2, 2, 12, 9); // opaque
        g.setColour(juce::Colours::darkorange);
        g.fillRect(20, 12, 58, 6); // one colour, long enough to be filled
        g.setColour(juce::Colours::white.withAlpha(0.5f));
        g.fillRect(40, 14, 3, 2); // a break in it
        paintLayer(g);            // translucent and antialiased
    }
    struct Clip
    {
        const char* name;
        std::function<void(juce::Graphics&)> apply;
    };
    const Clip clips[] = {
        {"whole", [](juce::Graphics&) {}},
        {"rectangles",
         [](juce::Graphics& g)
         {
             g.excludeClipRegion({6, 4, 9, 7});
             g.excludeClipRegion({50, 14, 5, 10}); // across the long stretch
         }},
        {"path",
         [](juce::Graphics& g)
         {
             juce::Path p;
             p.addEllipse(1.5f, 1.0f, 26.0f, 17.0f);
             g.reduceClipRegion(p);
         }},
    };
    for (const auto format : {juce::Image::ARGB, juce::Image::RGB})
        for (const auto& clip : clips)
        {
            const auto ground = [format]
            {
                juce::Image image(format, 90, 30, true, juce::SoftwareImageType());
                juce::Graphics(image).fillAll(juce::Colour(0xff202226));
                return image;
            };
            auto expected = ground();
            {
                juce::Graphics g(expected);
                g.setOrigin({4, 5});
                clip.apply(g);
                g.drawImageAt(layer, 0, 0);
            }
            LayerCache cache;
            int differing = 0;
            for (int pass = 0; pass < 2; ++pass) // drawn, then copied from the kept image
            {
                auto actual = ground();
                {
                    juce::Graphics g(actual);
                    g.setOrigin({4, 5});
                    clip.apply(g);
                    cache.draw(g, {0, 0, 80, 20}, 1,
                               [&](juce::Graphics& into, int) { into.drawImageAt(layer, 0, 0); });
                }
                for (int y = 0; y < expected.getHeight(); ++y)
                    for (int x = 0; x < expected.getWidth(); ++x)
                        differing += expected.getPixelAt(x, y) != actual.getPixelAt(x, y);
            }
            EXPECT_EQ(differing, 0) << clip.name << (format == juce::Image::RGB ? " on RGB" : " on ARGB");
        }
}
