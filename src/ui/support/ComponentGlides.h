#pragma once

#include <chrono>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/MainThread.h"

namespace q51
{

// Components gliding to new bounds and opacity with an ease-out, and snapshots of components
// fading out where they stood, all over one duration and on the main thread's timer and clock (a
// test's hand-driven main thread moves them exactly as far as its clock went). A component is moved
// only while it lives; a new glide of one replaces its last, from where it stands. Main thread.
class ComponentGlides
{
public:
    ComponentGlides(MainThread& main, std::chrono::milliseconds duration);
    ~ComponentGlides();
    ComponentGlides(const ComponentGlides&) = delete;
    ComponentGlides& operator=(const ComponentGlides&) = delete;

    // The share of the way covered after the fraction `t` of the time, 0…1: fast first, then slower.
    static double eased(double t);

    // `component` glides from its bounds and opacity now to `bounds` and `alpha`.
    void glide(juce::Component& component, juce::Rectangle<int> bounds, float alpha);
    // A picture of `component` fades out in its place in its parent, which keeps it while it fades;
    // the component itself is hidden at once.
    void fadeOut(juce::Component& component);

    bool isGliding(const juce::Component& component) const;
    // Glides and fades still running.
    bool running() const { return !glides_.empty(); }

private:
    struct Glide
    {
        juce::Component::SafePointer<juce::Component> component;
        juce::Rectangle<int> from, to;
        float fromAlpha, toAlpha;
        double start;
        std::unique_ptr<juce::Component> picture; // a fade's own snapshot, removed when it ends
    };

    void start(Glide glide);
    void tick();

    MainThread& main_;
    double seconds_;
    std::vector<Glide> glides_;
    std::unique_ptr<RepeatingTimer> timer_; // runs while a glide does
};

} // namespace q51
