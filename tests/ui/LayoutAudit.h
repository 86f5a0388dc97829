#pragma once

#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/frontpanel/PanelWidget.h"
#include "ui/kit/PanelSlider.h"
#include "ui/support/SizedView.h"

namespace q51::test
{

// What a player would hit in a laid-out view: a shown child that reaches outside its parent (JUCE
// clips it there), a control over another, a control framed smaller than it draws itself, or a
// fader too short to use.
// Sizes are in the view's own units (the face's points), so a scaled face is audited unscaled.
class LayoutAudit
{
public:
    static constexpr float tolerance = 1.0f; // rounding to whole points
    static constexpr float minimumTrack = 40.0f;

    std::vector<std::string> run(juce::Component& root)
    {
        faults_.clear();
        visit(root, root.getName().isEmpty() ? juce::String("root") : root.getName());
        return faults_;
    }

private:
    // A front-panel widget's face, else the bounds; in the parent's coordinates.
    static juce::Rectangle<float> drawn(const juce::Component& c)
    {
        if (auto* w = dynamic_cast<const PanelWidget*>(&c); w != nullptr && !w->face().isEmpty())
            return w->face().translated(static_cast<float>(c.getX()), static_cast<float>(c.getY()));
        return c.getBounds().toFloat();
    }

    static juce::Rectangle<float> room(const juce::Component& c)
    {
        if (auto* w = dynamic_cast<const PanelWidget*>(&c); w != nullptr && !w->face().isEmpty())
            return w->face();
        return c.getLocalBounds().toFloat();
    }

    static juce::String nameOf(const juce::Component& c)
    {
        juce::String type = typeid(c).name();
        return c.getName().isNotEmpty() ? type + " '" + c.getName() + "'" : type;
    }

    void fault(const juce::String& path, const juce::String& what)
    {
        faults_.push_back((path + ": " + what).toStdString());
    }

    void visit(juce::Component& c, const juce::String& path)
    {
        // A viewport's content scrolls: it may be larger than the viewport.
        const bool scrolls = dynamic_cast<juce::Viewport*>(&c) != nullptr;
        const auto area = room(c).expanded(tolerance);
        std::vector<std::pair<juce::Component*, juce::Rectangle<float>>> controls;
        for (auto* child : c.getChildren())
        {
            if (!child->isVisible()) continue;
            // Controls side by side never cover one another.
            if (!scrolls &&
                (dynamic_cast<SizedView*>(child) != nullptr || dynamic_cast<PanelWidget*>(child) != nullptr))
            {
                const auto r = drawn(*child);
                for (const auto& [other, o] : controls)
                {
                    const auto both = r.getIntersection(o);
                    if (both.getWidth() > tolerance && both.getHeight() > tolerance)
                        fault(path + " > " + nameOf(*child),
                              "covers " + nameOf(*other) + " at " + both.toString());
                }
                controls.emplace_back(child, r);
            }
            const auto childPath = path + " > " + nameOf(*child);
            const auto r = drawn(*child);
            if (!scrolls && !area.contains(r))
                fault(childPath, "at " + r.toString() + " outside " + room(c).toString());
            checkSize(*child, childPath, r);
            if (!scrolls) visit(*child, childPath);
        }
    }

    void checkSize(juce::Component& c, const juce::String& path, juce::Rectangle<float> r)
    {
        juce::Point<float> ideal;
        if (auto* w = dynamic_cast<PanelWidget*>(&c))
            ideal = w->faceSize();
        else if (auto* s = dynamic_cast<SizedView*>(&c))
            ideal = {s->minimumSize().x, std::min(s->minimumSize().y, s->heightForWidth(r.getWidth()))};
        else
            return;
        if (r.getWidth() + tolerance < ideal.x || r.getHeight() + tolerance < ideal.y)
            fault(path, "framed " + r.toString() + " under its size " + juce::String(ideal.x) + " x " +
                            juce::String(ideal.y));
        if (auto* slider = dynamic_cast<PanelSlider*>(&c);
            slider != nullptr && slider->faderArea().getHeight() < minimumTrack)
            fault(path, "fader track " + juce::String(slider->faderArea().getHeight()) + " high");
    }

    std::vector<std::string> faults_;
};

} // namespace q51::test
