#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "ui/display/ScopePicture.h"
#include "ui/support/Palette.h"

using namespace q51;

namespace
{
// The scope's ring as a wave of `period` samples shapes it (values before the gain of 2.5).
std::vector<float> wave(const std::function<float(double)>& shape, double period)
{
    std::vector<float> s(1536);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = shape(std::fmod(static_cast<double>(i) + 7.3, period) / period);
    return s;
}

struct Wave
{
    std::string name;
    std::vector<float> samples;
};

std::vector<Wave> waves()
{
    constexpr double pi = std::numbers::pi;
    return {
        {"silence", std::vector<float>(1536, 0.0f)},
        {"sine", wave([](double p) { return static_cast<float>(0.3 * std::sin(2 * pi * p)); }, 300.0)},
        {"saw", wave([](double p) { return static_cast<float>(0.35 * (2 * p - 1)); }, 173.0)},
        {"pulse", wave([](double p) { return p < 0.3 ? 0.2f : -0.2f; }, 211.0)},
        {"chord", wave(
                      [](double p)
                      {
                          return static_cast<float>(0.2 * std::sin(2 * pi * p) +
                                                    0.15 * std::sin(2 * pi * 1.5 * p + 1.0) +
                                                    0.1 * std::sin(2 * pi * 5.04 * p));
                      },
                      900.0)},
    };
}

juce::Image blank(juce::Rectangle<float> area, float scale,
                  juce::Image::PixelFormat format = juce::Image::ARGB)
{
    return juce::Image(format, static_cast<int>(std::ceil((area.getRight() + 3.0f) * scale)),
                       static_cast<int>(std::ceil((area.getBottom() + 3.0f) * scale)), true,
                       juce::SoftwareImageType());
}

juce::Image drawn(const ScopePicture& picture, float scale, bool onDevice,
                  juce::Image::PixelFormat format = juce::Image::ARGB)
{
    auto image = blank(picture.area, scale, format);
    juce::Graphics g(image);
    g.fillAll(Palette::background());
    g.addTransform(juce::AffineTransform::scale(scale));
    if (onDevice)
        EXPECT_TRUE(picture.drawOnDevice(g));
    else
        picture.drawWithPaths(g);
    return image;
}

// How two drawings differ: the largest difference of any channel, and how many pixels differ by
// more than a sixteenth of the range.
struct Difference
{
    int largest = 0;
    int marked = 0;
};

Difference difference(const juce::Image& a, const juce::Image& b)
{
    Difference d;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt(x, y), q = b.getPixelAt(x, y);
            const int most =
                std::max({std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                          std::abs(p.getBlue() - q.getBlue())});
            d.largest = std::max(d.largest, most);
            if (most > 16) ++d.marked;
        }
    return d;
}

// The scope as the wide panel places it: whole points at an odd offset, so that its edges fall
// inside pixels at most scales.
const juce::Rectangle<float> area(3.0f, 5.0f, 534.0f, 253.0f);
constexpr float scales[] = {0.9f, 1.0f, 1.25f, 1.5f, 1.8f, 2.0f};
} // namespace

TEST(ScopePicture, DrawsOnTheDeviceAsJucesPathsDoAtEveryScale)
{
    for (const auto& w : waves())
        for (const float scale : scales)
        {
            const auto picture = ScopePicture::of(area, w.samples, true, Palette::track());
            const auto reference = drawn(picture, scale, false);
            const auto own = drawn(picture, scale, true);
            const auto d = difference(reference, own);
            const auto label = w.name + " at " + std::to_string(scale);
            // Edges blur alike to within a few levels; a pixel or two where a joint turns sharply
            // (the inside of a saw's drop) differ more.
            EXPECT_LE(d.largest, 100) << label;
            EXPECT_LE(d.marked, 120) << label;
            if (w.name == "saw" && scale == 1.5f)
            {
                test::savePng(reference, "scope-saw-paths");
                test::savePng(own, "scope-saw-device");
            }
        }
}

TEST(ScopePicture, ATraceDenserThanThePixelsFillsItsBandAlike)
{
    // Noise: the trace folds back within each pixel, so single pixels differ, but every patch of
    // 6 × 6 pixels comes out about as bright.
    std::vector<float> noise(1536);
    juce::Random random(7);
    for (auto& sample : noise)
        sample = random.nextFloat() * 0.5f - 0.25f;
    for (const float scale : {0.9f, 1.8f})
    {
        const auto picture = ScopePicture::of(area, noise, true, Palette::track());
        const auto a = drawn(picture, scale, false), b = drawn(picture, scale, true);
        constexpr int patch = 6;
        int largest = 0;
        for (int y = 0; y + patch <= a.getHeight(); y += patch)
            for (int x = 0; x + patch <= a.getWidth(); x += patch)
            {
                int sum = 0;
                for (int v = y; v < y + patch; ++v)
                    for (int u = x; u < x + patch; ++u)
                        sum += a.getPixelAt(u, v).getGreen() - b.getPixelAt(u, v).getGreen();
                largest = std::max(largest, std::abs(sum) / (patch * patch));
            }
        EXPECT_LE(largest, 32) << scale;
    }
}

TEST(ScopePicture, TheComparisonSeesATraceOnePixelOff)
{
    // The probe of the test above can fail: the same wave a pixel lower differs along the trace.
    const auto w = waves()[1].samples;
    const float scale = 1.5f;
    const auto picture = ScopePicture::of(area, w, true, Palette::track());
    auto lower = picture;
    for (auto& p : lower.trace)
        p.y += 1.0f / scale;
    const auto d = difference(drawn(picture, scale, false), drawn(lower, scale, true));
    EXPECT_GT(d.marked, 400);
}

TEST(ScopePicture, NarrowFormAndNoGroundMatchToo)
{
    const auto w = waves()[4].samples;
    for (const float scale : {0.9f, 1.8f})
    {
        const auto picture =
            ScopePicture::of(area.withWidth(250.0f).withHeight(90.0f), w, false, std::nullopt);
        const auto d = difference(drawn(picture, scale, false), drawn(picture, scale, true));
        EXPECT_LE(d.largest, 48) << scale;
        EXPECT_LE(d.marked, 60) << scale;
    }
}

TEST(ScopePicture, APictureWithoutAGroundNeverReadsOne)
{
    // A ground taken away leaves its colour behind in the optional's storage: the grid's rows must
    // still be blended over what lies beneath, not filled from that colour.
    auto picture = ScopePicture::of(area, waves()[1].samples, true, Palette::accentSoft());
    picture.ground.reset();
    for (const float scale : {1.0f, 1.8f})
    {
        const auto d = difference(drawn(picture, scale, false), drawn(picture, scale, true));
        EXPECT_LE(d.largest, 48) << scale;
        EXPECT_LE(d.marked, 60) << scale;
    }
}

TEST(ScopePicture, WritesOnlyInsideTheClipAndIntoRgbImages)
{
    const auto picture = ScopePicture::of(area, waves()[4].samples, true, Palette::track());
    const float scale = 1.8f;
    for (const auto format : {juce::Image::ARGB, juce::Image::RGB})
    {
        const auto whole = drawn(picture, scale, true, format);
        auto image = blank(area, scale, format);
        const juce::Rectangle<int> inside(100, 80, 300, 200); // in points
        {
            juce::Graphics g(image);
            g.fillAll(Palette::background());
            g.addTransform(juce::AffineTransform::scale(scale));
            g.reduceClipRegion(inside);
            g.excludeClipRegion(inside.withSizeKeepingCentre(40, 40)); // a hole: several rectangles
            ASSERT_TRUE(picture.drawOnDevice(g));
        }
        const auto pixels = inside.toFloat().transformedBy(juce::AffineTransform::scale(scale));
        const auto hole =
            inside.withSizeKeepingCentre(40, 40).toFloat().transformedBy(juce::AffineTransform::scale(scale));
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const juce::Point<float> centre(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
                const bool shows = pixels.contains(centre) && !hole.contains(centre);
                const auto expected = shows ? whole.getPixelAt(x, y) : Palette::background();
                ASSERT_EQ(image.getPixelAt(x, y), expected) << x << ", " << y << " format " << format;
            }
    }
}

TEST(ScopePicture, LeavesRotatedContextsToThePaths)
{
    const auto picture = ScopePicture::of(area, waves()[1].samples, true, Palette::track());
    auto image = blank(area, 1.0f);
    juce::Graphics g(image);
    g.addTransform(juce::AffineTransform::rotation(0.1f));
    EXPECT_FALSE(picture.drawOnDevice(g));
}
