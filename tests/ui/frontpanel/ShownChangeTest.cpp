// A front-panel view repaints on a change of the model only when it says what it shows changed
// (ShowsState): one that draws a value its shown state leaves out stays stale on screen, as a fader
// dragged elsewhere repaints only the views that say so. The walk changes every input of the model
// the panel draws (each setting, the octave, the key, the scale, hold, the volume), paints each
// view before and after, and asserts that every view whose picture changed said so.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <variant>
#include <vector>

#include "FrontPanelTestSupport.h"
#include "core/ParamTable.h"
#include "core/PatchFields.h"
#include "core/ScaleType.h"
#include "ui/display/SoundDisplay.h"
#include "ui/frontpanel/JunoDial.h"
#include "ui/frontpanel/JunoKey.h"
#include "ui/frontpanel/JunoLabel.h"
#include "ui/frontpanel/JunoPanel.h"
#include "ui/frontpanel/JunoStepFader.h"
#include "ui/frontpanel/JunoToggle.h"
#include "ui/frontpanel/ScaleSelector.h"
#include "ui/kit/MiniKnob.h"
#include "ui/kit/PanelSlider.h"
#include "ui/support/ShownState.h"

using namespace q51;
using namespace q51::test;

namespace
{

struct Change
{
    std::string what;
    std::function<void(SynthController&)> apply;
};

// A setting's next value: a switch's next position, a whole number's other one, else far along.
double changed(const patchfields::Field& field, double now)
{
    for (const auto& def : ParamTable::all())
        if (def.id == field.key && def.isSwitch())
            return static_cast<double>((static_cast<int>(now) + 1) % static_cast<int>(def.options.size()));
    const bool whole = std::holds_alternative<std::int64_t Patch::*>(field.member) ||
                       std::holds_alternative<std::optional<std::int64_t> Patch::*>(field.member);
    if (whole) return now == 0.0 ? 1.0 : 0.0;
    return now < 0.5 ? now + 0.41 : now - 0.41;
}

// Every input of the model the front panel draws, each changed once, twice over (there and back).
std::vector<Change> everyInput()
{
    std::vector<Change> changes;
    for (const auto& field : patchfields::all)
    {
        if (!field.byKey) continue;
        const std::string key(field.key);
        changes.push_back({key, [field, key](SynthController& s)
                           { s.setParam(key, changed(field, s.patch().value(key))); }});
        // A small step too: a fader's cap moves while its readout may print the same.
        changes.push_back({key + " by a step",
                           [key](SynthController& s) { s.setParam(key, s.patch().value(key) + 0.013); }});
    }
    changes.push_back({"octave", [](SynthController& s) { s.setOctave(s.octave() + 1); }});
    changes.push_back({"key root", [](SynthController& s) { s.setKeyRoot((s.keyRoot() + 1) % 12); }});
    changes.push_back({"scale", [](SynthController& s)
                       {
                           const auto& last = ScaleType::all().back().name;
                           s.setKeyScaleName(s.keyScaleName() == last ? ScaleType::all().front().name : last);
                       }});
    changes.push_back({"no scale", [](SynthController& s) { s.setKeyScaleName(std::nullopt); }});
    changes.push_back({"hold", [](SynthController& s) { s.setHoldOn(!s.holdOn()); }});
    changes.push_back(
        {"volume", [](SynthController& s) { s.setMasterVolume(s.masterVolume() > 0.5 ? 0.2 : 0.8); }});
    const auto once = changes;
    changes.insert(changes.end(), once.begin(), once.end());
    return changes;
}

// The view's own picture (its children draw theirs), as a repaint draws it.
juce::Image picture(juce::Component& view)
{
    juce::Image image(juce::Image::ARGB, std::max(1, view.getWidth()), std::max(1, view.getHeight()), true,
                      juce::SoftwareImageType());
    juce::Graphics g(image);
    view.paint(g);
    return image;
}

bool samePixels(const juce::Image& a, const juce::Image& b)
{
    const juce::Image::BitmapData da(a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db(b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp(da.getLinePointer(y), db.getLinePointer(y),
                        static_cast<std::size_t>(da.lineStride)) != 0)
            return false;
    return true;
}

struct Watched
{
    juce::Component* view;
    ShowsState* shows;
    std::string type;
    juce::Image before;
};

void collect(juce::Component& root, std::vector<Watched>& into)
{
    for (auto* child : root.getChildren())
    {
        if (auto* shows = dynamic_cast<ShowsState*>(child))
            into.push_back({child, shows, typeid(*child).name(), {}});
        collect(*child, into);
    }
}

class ShownChangeTest : public UiControllerFixture
{
};

TEST_F(ShownChangeTest, EveryViewWhosePictureChangesSaysSo)
{
    auto& synth = make();
    JunoPanel panel(PanelContext{synth, main, *standard}, 118.0f, false);
    panel.setSize(1208, 508);
    SoundDisplay compact(synth, true); // the form the part face shows
    compact.setSize(420, 120);
    juce::Component root;
    root.addChildComponent(panel);
    root.addChildComponent(compact);

    std::vector<Watched> views;
    collect(root, views);
    ASSERT_GT(views.size(), 50u);
    for (auto& w : views)
    {
        w.shows->takeShownChange();
        w.before = picture(*w.view);
    }

    std::map<std::string, int> redrawn; // by type: the walk reaches every kind of view
    for (const auto& change : everyInput())
    {
        change.apply(synth);
        for (auto& w : views)
        {
            auto after = picture(*w.view);
            const bool drew = !samePixels(w.before, after);
            const bool told = w.shows->takeShownChange();
            if (drew)
            {
                ++redrawn[w.type];
                EXPECT_TRUE(told) << "a change of " << change.what << " redraws a " << w.type
                                  << " that says it shows the same: it would stay stale on screen";
            }
            w.before = std::move(after);
        }
    }

    for (const auto* type :
         {&typeid(PanelSlider), &typeid(MiniKnob), &typeid(JunoDial), &typeid(JunoKey), &typeid(JunoLabel),
          &typeid(JunoToggle), &typeid(JunoStepFader), &typeid(NameBox), &typeid(SoundDisplay)})
        EXPECT_GT(redrawn[type->name()], 0) << type->name() << " never redrawn: the walk misses its inputs";
}

} // namespace
