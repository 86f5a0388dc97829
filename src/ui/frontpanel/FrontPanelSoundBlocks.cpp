// The sound blocks of the front panel: OSCILLATOR, LFO, SPLICE, FILTER, AMP, ENVELOPE, TILT,
// CHORUS and DELAY.
#include "ui/frontpanel/FrontPanelBlocks.h"
#include "ui/support/PanelText.h"

#include "ui/frontpanel/JunoDial.h"
#include "ui/frontpanel/JunoKey.h"
#include "ui/frontpanel/JunoLabel.h"
#include "ui/frontpanel/JunoStepFader.h"
#include "ui/frontpanel/JunoToggle.h"
#include "ui/frontpanel/PanelBindings.h"
#include "ui/kit/PanelSlider.h"

namespace q51
{
namespace
{
using Stack = PanelStack;
using Axis = PanelStack::Axis;
using Align = PanelStack::Align;

// Every fader of the front panel: 33 wide with a 30-pt track and a 24 × 15 cap.
void addFader(JunoBlock& block, Stack& row, SynthController& synth, float faderH, std::string_view id,
              std::string_view label)
{
    // Every fader shares these sizes, only the track height varying with `faderH`, and is laid out
    // at its ideal size.
    auto& fader = block.own(std::make_unique<PanelSlider>(
        synth, SliderDef{id, label}, PanelSlider::Sizes{faderH, 33.0f, 30.0f, 24.0f, 15.0f}, false));
    row.add(fader, fader.idealSize());
}

// A key that flips its parameter between 0 and 1.
JunoKey& flipKey(JunoBlock& block, SynthController& synth, std::string_view id, const juce::String& label,
                 float width)
{
    // A dark key without a lamp, lit while the flag is set; pressing flips that same parameter.
    return block.own(std::make_unique<JunoKey>(
        label, [&synth, id] { return bind::flag(synth, id); }, false, JunoCap::dark, width,
        [&synth, id] { bind::flip(synth, id); }));
}

// An accent key with a lamp that reads "ON" or "OFF" and switches its parameter.
JunoKey& stateKey(JunoBlock& block, SynthController& synth, std::string_view id, float width)
{
    // Caption and lamp both follow the same flag, so the key reads "ON" exactly when it is lit.
    return block.own(
        std::make_unique<JunoKey>([&synth, id] { return juce::String(bind::flag(synth, id) ? "ON" : "OFF"); },
                                  [&synth, id] { return bind::flag(synth, id); }, true, JunoCap::accent,
                                  width, [&synth, id] { bind::flip(synth, id); }));
}

JunoToggle& toggle(JunoBlock& block, SynthController& synth, std::string_view id, JunoToggle::Options options,
                   std::function<int()> selected = {})
{
    // Without a custom reader the toggle shows the parameter's integer value; CHORUS's voice
    // switch supplies its own.
    if (!selected) selected = [&synth, id] { return bind::integer(synth, id); };
    return block.own(std::make_unique<JunoToggle>(std::move(options), std::move(selected),
                                                  [&synth, id](int v) { synth.setParam(id, v); }));
}

JunoDial& dial(JunoBlock& block, SynthController& synth, std::string_view id, const juce::String& label)
{
    // Every dial of these blocks is 26 wide and reads and writes its parameter through the patch
    // directly.
    return block.own(std::make_unique<JunoDial>(
        label, [&synth, id] { return synth.patch().value(id); }, 26.0f,
        [&synth, id](double x) { synth.setParam(id, x); }));
}

JunoLabel& caption(JunoBlock& block, const juce::String& text)
{
    return block.own(std::make_unique<JunoLabel>(text, JunoLabel::smallCaption()));
}

} // namespace

std::unique_ptr<JunoBlock> makeOscillatorBlock(SynthController& synth, float faderH)
{
    // The OSCILLATOR block, in the chain tier.
    auto block = std::make_unique<JunoBlock>("OSCILLATOR", JunoTier::chain, true);
    auto& b = *block;
    Stack row(Axis::row, 3, Align::start);

    Stack range(Axis::column, 3, Align::centre);
    range.add(caption(b, "RANGE"));
    const char* ranges[] = {"16'", "8'", "4'"};
    // The three RANGE keys act as a radio group: each lights when dcoRange equals its index and
    // writes that index, so 16' is 0 and 4' is 2.
    for (int i = 0; i < 3; ++i)
        range.add(b.own(std::make_unique<JunoKey>(
            juce::String(ranges[i]), [&synth, i] { return bind::integer(synth, "dcoRange") == i; }, false,
            JunoCap::dark, 26.0f, [&synth, i] { synth.setParam("dcoRange", i); })));
    row.add(std::move(range));

    addFader(b, row, synth, faderH, "dcoLfo", "LFO");
    addFader(b, row, synth, faderH, "dcoPwm", "PWM");

    Stack switches(Axis::column, 3, Align::centre);
    // The values list pairs MAN, PWM and ENV with 1, 0 and 2, so the positions do not run in the
    // parameter's order.
    switches.add(toggle(b, synth, "pwmSrc", {"PW", {"MAN", "PWM", "ENV"}, {1, 0, 2}, 28.0f, false, 16.0f}));
    Stack waves(Axis::row, 2, Align::centre);
    // The two waveform keys are labelled with glyphs rather than words, hence their 14-pt width.
    waves.add(flipKey(b, synth, "pulseOn", juceString("\u2293"), 14.0f));
    waves.add(flipKey(b, synth, "sawOn", juceString("\u25FA"), 14.0f));
    switches.add(std::move(waves));
    switches.add(flipKey(b, synth, "subOn", "SUB", 28.0f));
    // SMP flips the same smpOn parameter as the SPLICE block's ON/OFF key, so the two always
    // agree.
    switches.add(flipKey(b, synth, "smpOn", "SMP", 28.0f));
    row.add(std::move(switches));

    addFader(b, row, synth, faderH, "dcoSub", "SUB");
    addFader(b, row, synth, faderH, "dcoNoise", "NOISE");
    addFader(b, row, synth, faderH, "dcoSpread", "FAT");
    b.setContent(std::move(row));
    return block;
}

std::unique_ptr<JunoBlock> makeLfoBlock(SynthController& synth, float faderH)
{
    auto block = std::make_unique<JunoBlock>("LFO", JunoTier::chain, true);
    Stack row(Axis::row, 2, Align::centre);
    addFader(*block, row, synth, faderH, "lfoRate", "RATE");
    addFader(*block, row, synth, faderH, "lfoDelay", "DELAY");
    block->setContent(std::move(row));
    return block;
}

std::unique_ptr<JunoBlock> makeSpliceBlock(SynthController& synth, float faderH)
{
    auto block = std::make_unique<JunoBlock>("SPLICE", JunoTier::chain, true);
    auto& b = *block;
    Stack row(Axis::row, 2, Align::start);
    Stack key(Axis::column, 6, Align::centre);
    // An ON/OFF key on smpOn, shared with the oscillator's SMP key, padded below by 4.
    key.add(stateKey(b, synth, "smpOn", 36.0f));
    row.add(std::move(key), {0, 0, 4, 0});
    addFader(b, row, synth, faderH, "smpWow", "WOW");
    addFader(b, row, synth, faderH, "smpGrit", "GRIT");
    addFader(b, row, synth, faderH, "smpWander", "WNDR");
    b.setContent(std::move(row));
    return block;
}

std::unique_ptr<JunoBlock> makeFilterBlock(SynthController& synth, float faderH)
{
    auto block = std::make_unique<JunoBlock>("FILTER", JunoTier::chain, true);
    auto& b = *block;
    Stack row(Axis::row, 2, Align::start);
    // HPF is a four-step fader on the integer parameter hpf, padded 6 to its right.
    row.add(b.own(std::make_unique<JunoStepFader>(
                "HPF", 4, faderH, [&synth] { return bind::integer(synth, "hpf"); },
                [&synth](int step) { synth.setParam("hpf", step); })),
            {0, 0, 6, 0});
    addFader(b, row, synth, faderH, "vcfDrive", "DRIVE");
    addFader(b, row, synth, faderH, "vcfFreq", "FREQ");
    addFader(b, row, synth, faderH, "vcfRes", "RES");
    // The filter envelope's polarity switch, its two positions labelled with glyphs.
    row.add(toggle(b, synth, "vcfPol",
                   {"ENV", {juceString("\u2293"), juceString("\u2294")}, {}, 22.0f, false, 16.0f}));
    addFader(b, row, synth, faderH, "vcfEnv", "ENV");
    addFader(b, row, synth, faderH, "vcfLfo", "LFO");
    addFader(b, row, synth, faderH, "vcfKybd", "KYBD");
    b.setContent(std::move(row));
    return block;
}

std::unique_ptr<JunoBlock> makeAmpBlock(SynthController& synth, float faderH)
{
    auto block = std::make_unique<JunoBlock>("AMP", JunoTier::chain, true);
    Stack row(Axis::row, 3, Align::start);
    row.add(toggle(*block, synth, "vcaMode", {"MODE", {"ENV", "GATE"}, {}, 34.0f, false, 16.0f}));
    addFader(*block, row, synth, faderH, "vcaLevel", "LEVEL");
    block->setContent(std::move(row));
    return block;
}

std::unique_ptr<JunoBlock> makeEnvelopeBlock(SynthController& synth, float faderH)
{
    auto block = std::make_unique<JunoBlock>("ENVELOPE", JunoTier::chain, true);
    Stack row(Axis::row, 2, Align::centre);
    // The four envelope faders are built from id and label pairs in order A, D, S, R.
    for (const auto& [id, label] : {std::pair{"envA", "A"}, {"envD", "D"}, {"envS", "S"}, {"envR", "R"}})
        addFader(*block, row, synth, faderH, id, label);
    block->setContent(std::move(row));
    return block;
}

std::unique_ptr<JunoBlock> makeTiltBlock(SynthController& synth)
{
    auto block = std::make_unique<JunoBlock>("TILT", JunoTier::player, false);
    Stack row(Axis::row, 10, Align::start);
    row.add(toggle(*block, synth, "tiltDest", {"DEST", {"VCF", "PITCH", "PWM"}, {}, 38.0f, false, 16.0f}));
    row.add(dial(*block, synth, "tiltAmt", "AMT"));
    block->setContent(std::move(row));
    return block;
}

std::unique_ptr<JunoBlock> makeChorusBlock(SynthController& synth)
{
    auto block = std::make_unique<JunoBlock>("CHORUS", JunoTier::chain, false);
    auto& b = *block;
    // Two switches in one parameter: bit 0 is chorus I, bit 1 chorus II; other values read as off.
    const auto switches = [&synth]
    {
        const int c = bind::integer(synth, "chorus");
        return std::pair<bool, bool>{c == 1 || c == 3, c == 2 || c == 3};
    };
    Stack column(Axis::column, 7, Align::centre);
    Stack keys(Axis::row, 8, Align::centre);
    keys.add(b.own(std::make_unique<JunoKey>(
        "I", [switches] { return switches().first; }, true, JunoCap::accent, 28.0f,
        [&synth, switches]
        {
            const auto [one, two] = switches();
            synth.setParam("chorus", (two ? 2 : 0) + (one ? 0 : 1));
        })));
    keys.add(b.own(std::make_unique<JunoKey>(
        "II", [switches] { return switches().second; }, true, JunoCap::accent, 28.0f,
        [&synth, switches]
        {
            const auto [one, two] = switches();
            synth.setParam("chorus", (two ? 0 : 2) + (one ? 1 : 0));
        })));
    column.add(std::move(keys));
    // The voice switch's positions 60 and 106 carry values 1 and 0; the reader maps every value
    // except 1 to 0, so anything unexpected shows 106.
    column.add(toggle(b, synth, "chorusVoice", {"", {"60", "106"}, {1, 0}, 34.0f, true, 16.0f},
                      [&synth] { return bind::integer(synth, "chorusVoice") == 1 ? 1 : 0; }));
    b.setContent(std::move(column));
    return block;
}

std::unique_ptr<JunoBlock> makeDelayBlock(SynthController& synth)
{
    auto block = std::make_unique<JunoBlock>("DELAY", JunoTier::chain, false);
    auto& b = *block;
    // The DELAY block: the switch with its caption, then time, feedback and level dials.
    Stack row(Axis::row, 12, Align::start);
    Stack sw(Axis::column, 4, Align::centre);
    sw.add(caption(b, "SW"));
    sw.add(stateKey(b, synth, "dlyOn", 34.0f));
    row.add(std::move(sw));
    row.add(dial(b, synth, "dlyTime", "TIME"));
    row.add(dial(b, synth, "dlyFeedback", "FDBK"));
    row.add(dial(b, synth, "dlyLevel", "LEVEL"));
    b.setContent(std::move(row));
    return block;
}

} // namespace q51
