#pragma once

#include <cstdlib>
#include <optional>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/ControllerFixture.h"
#include "ui/support/MessageLoopRun.h"

namespace q51::test
{

// The component painted into an image at `scale` image pixels per point, as the software renderer
// draws it on screen; no window or display is needed.
inline juce::Image paintToImage(juce::Component& component, float scale = 1.0f)
{
    return component.createComponentSnapshot(component.getLocalBounds(), true, scale);
}

// Writes the image as a PNG under the build folder's scratch area (Q51_TEST_TMP/png) for people to
// look at; returns the path.
inline juce::File savePng(const juce::Image& image, const std::string& name)
{
    const char* tmp = std::getenv("Q51_TEST_TMP");
    const auto folder =
        juce::File(tmp && *tmp ? tmp
                               : juce::File::getSpecialLocation(juce::File::tempDirectory).getFullPathName())
            .getChildFile("png");
    folder.createDirectory();
    const auto file = folder.getChildFile(juce::String(name) + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat().writeImageToStream(image, out);
    return file;
}

// The colour at a point given in points, for an image painted at `scale`.
inline juce::Colour colourAt(const juce::Image& image, float x, float y, float scale = 1.0f)
{
    return image.getPixelAt(juce::roundToInt(x * scale), juce::roundToInt(y * scale));
}

// How many pixels of two images of one size differ (two drawings of what should look the same).
inline int differingPixels(const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y)) ++differing;
    return differing;
}

// True when two colours differ by at most `tolerance` in each 8-bit channel.
inline bool nearColour(juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance &&
           std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

// Synthetic mouse gestures delivered the way JUCE delivers real ones: to the deepest child under
// the first point, in that child's coordinates, for the whole gesture. Points are in `root`'s
// coordinates; times advance 16 ms per event unless given.
class MouseGesture
{
public:
    MouseGesture(juce::Component& root, juce::Point<float> start,
                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
        : root_(root), mods_(mods), start_(start)
    {
        auto* hit = root.getComponentAt(start.roundToInt());
        target_ = hit != nullptr ? hit : &root;
        downTime_ = time_;
        target_->mouseDown(event(start, false, 1));
    }

    void moveTo(juce::Point<float> p)
    {
        time_ += juce::RelativeTime::milliseconds(16);
        dragged_ = dragged_ || p.getDistanceFrom(start_) > 0.0f;
        last_ = p;
        target_->mouseDrag(event(p, dragged_, 1));
    }

    // Moves in `steps` equal steps to `p`.
    void dragTo(juce::Point<float> p, int steps = 8)
    {
        const auto from = last_.value_or(start_);
        for (int i = 1; i <= steps; ++i)
            moveTo(from + (p - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    }

    void wait(juce::RelativeTime span) { time_ += span; }

    void release(int clicks = 1)
    {
        time_ += juce::RelativeTime::milliseconds(16);
        target_->mouseUp(event(last_.value_or(start_), dragged_, clicks));
    }

    juce::Component& target() const { return *target_; }

private:
    juce::MouseEvent event(juce::Point<float> inRoot, bool dragged, int clicks) const
    {
        const auto local = target_->getLocalPoint(&root_, inRoot);
        const auto downLocal = target_->getLocalPoint(&root_, start_);
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), local, mods_,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, target_,
                                target_, time_, downLocal, downTime_, clicks, dragged);
    }

    juce::Component& root_;
    juce::Component* target_ = nullptr;
    juce::ModifierKeys mods_;
    juce::Point<float> start_;
    std::optional<juce::Point<float>> last_;
    bool dragged_ = false;
    juce::Time time_{juce::Time::getCurrentTime()};
    juce::Time downTime_;
};

// A press and release at one point.
inline void click(juce::Component& root, juce::Point<float> at, int clicks = 1)
{
    MouseGesture gesture(root, at);
    gesture.release(clicks);
}

// A press at `from`, a drag in `steps` steps to `to`, a release there.
inline void mouseDrag(juce::Component& root, juce::Point<float> from, juce::Point<float> to, int steps = 8)
{
    MouseGesture gesture(root, from);
    gesture.dragTo(to, steps);
    gesture.release();
}

// Runs JUCE's message loop for a while: async updates, posted calls and timers fire.
inline void pumpMessages(int milliseconds)
{
    runMessageLoopFor(milliseconds);
}

// Runs the message loop until `done()` holds or `timeoutMs` passes; returns whether it holds.
template <class Predicate> bool pumpUntil(Predicate done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!done() && juce::Time::getMillisecondCounter() < end)
        pumpMessages(5);
    return done();
}

// A real controller over a real engine in a temporary Q51_HOME, with the main thread driven by hand.
using UiControllerFixture = ControllerTest;

// Counts the repaints that reach a component, its own and its children's (JUCE hands each one to
// the component's cached image), and the area they cover, while it lives.
class RepaintCounter
{
public:
    explicit RepaintCounter(juce::Component& c) : component_(c)
    {
        c.setCachedComponentImage(new Image(*this));
    }
    ~RepaintCounter() { component_.setCachedComponentImage(nullptr); }
    RepaintCounter(const RepaintCounter&) = delete;
    RepaintCounter& operator=(const RepaintCounter&) = delete;

    int count() const { return count_; }
    // The union of the areas repainted, in the component's coordinates.
    juce::Rectangle<int> area() const { return area_; }
    // The areas repainted themselves.
    const juce::RectangleList<int>& areas() const { return areas_; }
    void reset()
    {
        count_ = 0;
        area_ = {};
        areas_.clear();
    }

private:
    struct Image final : juce::CachedComponentImage
    {
        explicit Image(RepaintCounter& c) : counter(c) {}
        void paint(juce::Graphics&) override {}
        bool invalidateAll() override { return invalidate(counter.component_.getLocalBounds()); }
        bool invalidate(const juce::Rectangle<int>& area) override
        {
            ++counter.count_;
            counter.area_ = counter.area_.getUnion(area);
            counter.areas_.add(area);
            return false;
        }
        void releaseResources() override {}
        RepaintCounter& counter;
    };
    juce::Component& component_;
    int count_ = 0;
    juce::Rectangle<int> area_;
    juce::RectangleList<int> areas_;
};

} // namespace q51::test
