/*
 * Animates components on the main thread's timer. glide and fadeOut each build a Glide record and
 * pass it to start. start drops any earlier record for the same component and starts the frame
 * timer if none runs. Each tick moves every record along the eased curve and drops those that
 * finished or whose component died; it stops the timer when none remain. A fade's snapshot is
 * owned by its record and goes when the record is erased.
 */
#include "ui/support/ComponentGlides.h"

#include <algorithm>
#include <cmath>

namespace q51
{
namespace
{
// About one frame of a 60 Hz screen.
constexpr std::chrono::milliseconds frame{16};

// A fading component's picture: drawn at the opacity the glide gives it, deaf to the mouse.
class Picture final : public juce::Component
{
public:
    // The snapshot is taken at the component's approximate display scale and stretched back over
    // its bounds.
    explicit Picture(juce::Component& of)
        : image_(of.createComponentSnapshot(of.getLocalBounds(), false,
                                            juce::Component::getApproximateScaleFactorForComponent(&of)))
    {
        setInterceptsMouseClicks(false, false);
        setBounds(of.getBounds());
        setAlpha(of.getAlpha());
    }
    void paint(juce::Graphics& g) override
    {
        g.drawImage(image_, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
    }

private:
    juce::Image image_;
};

juce::Rectangle<int> between(juce::Rectangle<int> a, juce::Rectangle<int> b, double share)
{
    // Each edge is interpolated and rounded on its own, and the width and height come from the
    // rounded edges; for example, a left edge going from 0 to 100 at share 0.75 gives 75.
    const auto at = [share](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * share)); };
    const int left = at(a.getX(), b.getX()), top = at(a.getY(), b.getY());
    return {left, top, at(a.getRight(), b.getRight()) - left, at(a.getBottom(), b.getBottom()) - top};
}
} // namespace

ComponentGlides::ComponentGlides(MainThread& main, std::chrono::milliseconds duration)
    : main_(main), seconds_(static_cast<double>(duration.count()) / 1000.0)
{
}

ComponentGlides::~ComponentGlides() = default;

double ComponentGlides::eased(double t)
{
    // Example: t = 0.5 leaves 0.5, so the share is 1 - 0.25 = 0.75; a t outside 0…1 is clamped
    // first.
    const double left = 1.0 - std::clamp(t, 0.0, 1.0);
    return 1.0 - left * left;
}

void ComponentGlides::glide(juce::Component& component, juce::Rectangle<int> bounds, float alpha)
{
    // Starting from the current bounds and alpha lets a replaced glide carry on from where the
    // component stands.
    start({&component, component.getBounds(), bounds, component.getAlpha(), alpha, main_.now(), nullptr});
}

void ComponentGlides::fadeOut(juce::Component& component)
{
    auto* parent = component.getParentComponent();
    // Hidden first, so without a parent or with empty bounds the component still disappears, only
    // without a fade.
    component.setVisible(false);
    if (parent == nullptr || component.getBounds().isEmpty()) return;
    auto picture = std::make_unique<Picture>(component);
    parent->addAndMakeVisible(*picture);
    const auto bounds = picture->getBounds();
    // The picture's bounds stay put; only its alpha goes to 0.
    start({picture.get(), bounds, bounds, picture->getAlpha(), 0.0f, main_.now(), std::move(picture)});
}

bool ComponentGlides::isGliding(const juce::Component& component) const
{
    return std::any_of(glides_.begin(), glides_.end(),
                       [&](const Glide& g) { return g.component.getComponent() == &component; });
}

void ComponentGlides::start(Glide glide)
{
    // At most one record per component; erasing an older fade's record also destroys its picture.
    std::erase_if(glides_, [&](const Glide& g)
                  { return g.component.getComponent() == glide.component.getComponent(); });
    glides_.push_back(std::move(glide));
    if (timer_ == nullptr) timer_ = main_.startTimer(frame, [this] { tick(); });
}

void ComponentGlides::tick()
{
    const double now = main_.now();
    for (auto& g : glides_)
    {
        if (g.component == nullptr) continue;
        // A zero duration puts every glide at its end on the first tick.
        const double t = seconds_ > 0.0 ? (now - g.start) / seconds_ : 1.0;
        const double share = eased(t);
        // At the end the exact target is set, so no rounding from the steps between is left over.
        g.component->setBounds(t >= 1.0 ? g.to : between(g.from, g.to, share));
        g.component->setAlpha(t >= 1.0 ? g.toAlpha
                                       : g.fromAlpha + (g.toAlpha - g.fromAlpha) * static_cast<float>(share));
        if (t >= 1.0) g.component = nullptr; // done: a fade's picture goes below
    }
    // Drops finished records and those whose component was deleted; destroying a fade's picture
    // takes it out of its parent.
    std::erase_if(glides_, [](const Glide& g) { return g.component == nullptr; });
    // The timer exists only while records remain, and the next start() makes a new one.
    if (glides_.empty()) timer_.reset();
}

} // namespace q51
