// The front panel's performance blocks: the KEYBOARD bar (hold, solo, typing, octave, key and
// scale, glide, volume) and the ARPEGGIO block (switch, mode, range, tempo).
#include "ui/frontpanel/FrontPanelBlocks.h"
#include "ui/support/PanelText.h"

#include <optional>
#include <string>
#include <vector>

#include "core/ScaleType.h"
#include "ui/display/DisplayReadouts.h"
#include "ui/frontpanel/JunoDial.h"
#include "ui/frontpanel/JunoKey.h"
#include "ui/frontpanel/JunoLabel.h"
#include "ui/frontpanel/JunoToggle.h"
#include "ui/frontpanel/PanelBindings.h"
#include "ui/frontpanel/ScaleSelector.h"
#include "ui/support/JunoWidgetMaths.h"
#include "ui/support/Palette.h"
#include "ui/support/PanelFonts.h"

namespace q51
{
namespace
{
using Stack = PanelStack;
using Axis = PanelStack::Axis;
using Align = PanelStack::Align;

// The scale choices: "no scale" first, then every scale by name.
std::vector<std::optional<std::string>> scaleChoices()
{
    // The nullopt entry at index 0 stands for "no scale", so it compares equal to an unset
    // keyScaleName in stepScale's search.
    std::vector<std::optional<std::string>> choices{std::nullopt};
    for (const auto& scale : ScaleType::all())
        choices.emplace_back(scale.name);
    return choices;
}

// Steps the scale choice by ±1, wrapping; a name not in the list counts as "no scale".
void stepScale(SynthController& synth, int delta)
{
    const auto choices = scaleChoices();
    const int n = static_cast<int>(choices.size());
    // The optional name is compared whole, so an unset scale finds index 0 and an unknown name
    // finds nothing and also falls back to 0.
    const auto at = std::find(choices.begin(), choices.end(), synth.keyScaleName());
    const int c = at == choices.end() ? 0 : static_cast<int>(at - choices.begin());
    // The double modulo keeps the index in range for negative steps: with five choices, c = 0 and
    // delta = −1 give ((−1 % 5) + 5) % 5 = 4, the last scale.
    synth.setKeyScaleName(choices[static_cast<std::size_t>(((c + delta) % n + n) % n)]);
}

juce::String keyName(const SynthController& synth)
{
    // The root is reduced by pitchClass before it indexes the table of root names.
    const auto name = keyRootNames()[static_cast<std::size_t>(pitchClass(synth.keyRoot()))];
    return juceString(name);
}

juce::String scaleName(const SynthController& synth)
{
    const auto& name = synth.keyScaleName();
    // A set scale shows its short name, none shows "OFF".
    return name ? juce::String(SynthController::shortScaleName(*name)) : juce::String("OFF");
}

Stack scaleSelector(JunoBlock& b, SynthController& synth)
{
    // Both name boxes receive this same test, whether any scale is set.
    const auto chosen = [&synth] { return synth.keyScaleName().has_value(); };
    // Each arrow button is owned by the block; the reference returned lets it be added straight
    // into a row.
    const auto arrow = [&b](const char* text, std::function<void()> action) -> ArrowButton&
    { return b.own(std::make_unique<ArrowButton>(juce::String::fromUTF8(text), std::move(action))); };
    // The key row: a caption, a step-down arrow, the key name and a step-up arrow.
    Stack keyRow(Axis::row, 3, Align::centre);
    auto captionStyle = JunoLabel::smallCaption();
    captionStyle.justification = juce::Justification::centredLeft;
    keyRow.add(b.own(std::make_unique<JunoLabel>("SCALE", captionStyle,
                                                 juce::Point<float>(30.0f, captionStyle.font.getHeight()))));
    // Adding 11 rather than subtracting 1 keeps the argument non-negative; once pitchClass reduces
    // it, it is the root one semitone down.
    keyRow.add(arrow("\u2039", [&synth] { synth.setKeyRoot(pitchClass(synth.keyRoot() + 11)); }));
    keyRow.add(b.own(std::make_unique<NameBox>(
        30.0f, [&synth] { return keyName(synth); }, chosen)));
    keyRow.add(arrow("\u203A", [&synth] { synth.setKeyRoot(pitchClass(synth.keyRoot() + 1)); }));

    Stack scaleRow(Axis::row, 3, Align::centre);
    scaleRow.add(arrow("\u2039", [&synth] { stepScale(synth, -1); }));
    // Unlike the key's box, the scale's box is given a fourth callback that clears the scale.
    scaleRow.add(b.own(std::make_unique<NameBox>(
        64.0f, [&synth] { return scaleName(synth); }, chosen,
        [&synth] { synth.setKeyScaleName(std::nullopt); })));
    scaleRow.add(arrow("\u203A", [&synth] { stepScale(synth, +1); }));

    // The key row stacks above the scale row, both centred.
    Stack selector(Axis::column, 4, Align::centre);
    selector.add(std::move(keyRow));
    selector.add(std::move(scaleRow));
    return selector;
}

// Every cream key of these blocks is built here and owned by the block, which keeps it alive as
// long as the stack refers to it.
JunoKey& creamKey(JunoBlock& b, const juce::String& label, std::function<bool()> on, bool lamp, float width,
                  std::function<void()> action)
{
    return b.own(
        std::make_unique<JunoKey>(label, std::move(on), lamp, JunoCap::cream, width, std::move(action)));
}
} // namespace

std::unique_ptr<JunoBlock> makeKeyboardBlock(SynthController& synth, TypeKeysBinding typeKeys)
{
    // The KEYBOARD block, in the player tier.
    auto block = std::make_unique<JunoBlock>("KEYBOARD", JunoTier::player, false);
    auto& b = *block;
    Stack row(Axis::row, 5, Align::end);

    row.add(creamKey(
        b, "HOLD", [&synth] { return synth.holdOn(); }, true, 40.0f,
        [&synth] { synth.setHoldOn(!synth.holdOn()); }));
    // SOLO is read and flipped through the generic parameter bindings, while HOLD goes through the
    // controller's own accessors.
    row.add(creamKey(
        b, "SOLO", [&synth] { return bind::flag(synth, "soloOn"); }, true, 40.0f,
        [&synth] { bind::flip(synth, "soloOn"); }));
    // The TYPE key appears only outside a plugin; the binding is captured by value because
    // `typeKeys` is a parameter that ends with this call.
    if (!synth.isPlugin())
        row.add(creamKey(
            b, "TYPE", [typeKeys] { return typeKeys.get && typeKeys.get(); }, true, 40.0f,
            [typeKeys]
            {
                // Both functions are checked for emptiness, so a binding without a setter does
                // nothing when pressed and one without a getter reads off.
                if (typeKeys.get && typeKeys.set) typeKeys.set(!typeKeys.get());
            }));
    row.spacer(2.0f);

    // The octave keys never light and have no lamp.
    const auto never = [] { return false; };
    // The octave is clamped to −2 here and to +2 by OCT +, so repeated presses stop at the ends.
    row.add(creamKey(b, juce::String::fromUTF8("OCT \u2212"), never, false, 36.0f,
                     [&synth] { synth.setOctave(std::max(synth.octave() - 1, -2)); }));
    // The readout reformats the current octave on each paint, in a fixed 24 × 19 box.
    row.add(b.own(std::make_unique<JunoLabel>(
        [&synth] { return juce::String::fromUTF8(readouts::octave(synth.octave()).c_str()); },
        JunoLabel::Style{PanelFonts::mono(11.0f), Palette::accentSoft(), juce::Justification::centred, 1.0f},
        juce::String(), juce::Point<float>(24.0f, 19.0f))));
    row.add(creamKey(b, "OCT +", never, false, 36.0f,
                     [&synth] { synth.setOctave(std::min(synth.octave() + 1, 2)); }));
    row.spacer(2.0f);

    row.add(scaleSelector(b, synth));
    row.spacer(2.0f);

    JunoDial::Look knobOnly{false, 0.0f, 2.0f, 0.0};
    row.add(b.own(std::make_unique<JunoDial>(
        "GLIDE", [&synth] { return synth.patch().value("glide"); }, 28.0f,
        [&synth](double x) { synth.setParam("glide", x); }, knobOnly)));
    knobOnly.home = 0.5;
    // The dial works on half the master volume: a dial value of 0.5 sets volume 1.0 and volume 1.0
    // reads back as 0.5, where this dial's home is also set.
    row.add(b.own(std::make_unique<JunoDial>(
                "VOL", [&synth] { return synth.masterVolume() * 0.5; }, 28.0f,
                [&synth](double x) { synth.setMasterVolume(x * 2.0); }, knobOnly)),
            {6, 0, 0, 0});

    // The row sits at the bottom centre of the block, with padding around it.
    b.setContent(std::move(row), juce::Justification::centredBottom, {6, 0, 6, 12});
    return block;
}

std::unique_ptr<JunoBlock> makeArpeggioBlock(SynthController& synth)
{
    // The ARPEGGIO block, in the memory tier.
    auto block = std::make_unique<JunoBlock>("ARPEGGIO", JunoTier::memory, false);
    auto& b = *block;
    Stack row(Axis::row, 7, Align::start);

    Stack onOff(Axis::column, 4, Align::centre);
    onOff.add(b.own(std::make_unique<JunoLabel>("ON/OFF", JunoLabel::smallCaption())));
    // The key's caption and lamp both follow arpOn; pressing sends the inverse through setArp
    // rather than a plain parameter flip.
    onOff.add(b.own(std::make_unique<JunoKey>(
        [&synth] { return juce::String(bind::flag(synth, "arpOn") ? "ON" : "OFF"); },
        [&synth] { return bind::flag(synth, "arpOn"); }, true, JunoCap::accent, 40.0f,
        [&synth] { synth.setArp(!bind::flag(synth, "arpOn")); })));
    row.add(std::move(onOff));

    // Builds an integer setter for a parameter id, so each toggle writes its position's value
    // through setParam.
    const auto setter = [&synth](std::string_view id)
    { return [&synth, id](int v) { synth.setParam(id, v); }; };
    // MODE lists no values for its three positions, while RANGE lists 1, 2 and 3.
    row.add(b.own(std::make_unique<JunoToggle>(
        JunoToggle::Options{"MODE", {"UP", "U&D", "DOWN"}, {}, 36.0f, false, 16.0f},
        [&synth] { return bind::integer(synth, "arpMode"); }, setter("arpMode"))));
    row.add(b.own(std::make_unique<JunoToggle>(
        JunoToggle::Options{"RANGE", {"1", "2", "3"}, {1, 2, 3}, 20.0f, false, 16.0f},
        [&synth] { return std::max(bind::integer(synth, "arpRange"), 1); }, setter("arpRange"))));

    Stack tempo(Axis::row, 8, Align::centre);
    // RATE writes seqTempo, which both readouts below recompute from on each paint.
    tempo.add(b.own(std::make_unique<JunoDial>(
        "RATE", [&synth] { return synth.patch().value("seqTempo"); }, 28.0f,
        [&synth](double x) { synth.setParam("seqTempo", x); },
        JunoDial::Look{false, 44.0f, 2.0f, std::nullopt})));
    Stack readout(Axis::column, 4, Align::centre);
    readout.add(b.own(std::make_unique<JunoLabel>(
        [&synth] { return juce::String(readouts::tempoScale(synth.patch().value("seqTempo"))); },
        JunoLabel::Style{PanelFonts::mono(9.0f), Palette::accentSoft(), juce::Justification::centred, 1.0f},
        "10.0")));
    readout.add(b.own(std::make_unique<JunoLabel>(
        [&synth] { return juce::String(readouts::tempoBpm(synth.patch().value("seqTempo"))); },
        JunoLabel::Style{PanelFonts::condensed(8.0f, FontWeight::semibold), Palette::dim(),
                         juce::Justification::centred, 1.0f},
        "240 BPM")));
    // TAP never lights; each press hands timing to the controller's tapTempo.
    readout.add(creamKey(
        b, "TAP", [] { return false; }, false, 40.0f, [&synth] { synth.tapTempo(); }));
    tempo.add(std::move(readout));
    row.add(std::move(tempo));

    // The content takes the block's default justification and padding.
    b.setContent(std::move(row));
    return block;
}

} // namespace q51
