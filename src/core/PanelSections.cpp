/*
 * Lays out the panel as constexpr slider and switch arrays, collected into a nine-entry section
 * array whose spans point into them; panelSections returns a span over that array. All of it has
 * static storage and constant initialisation, so the returned spans never dangle and no locking is
 * needed. The option lists come from switchoptions, the same ones ParamTable uses.
 */
#include "core/PanelSections.h"

#include <array>

#include "core/SwitchOptions.h"

namespace q51
{

namespace
{

namespace opt = switchoptions;

// Nothing here checks these ids against ParamTable or Patch; each must be spelled exactly as the
// key it controls. The panel covers 35 of ParamTable's 36 ids: every one except subOn.
constexpr std::array<SliderDef, 2> lfoSliders{{{"lfoRate", "RATE"}, {"lfoDelay", "DELAY"}}};

// Panel order is independent of ParamTable's address order. For example, dcoSpread (address 34)
// shows last in OSCILLATOR, and vcfDrive (address 35) shows first in FILTER.
constexpr std::array<SliderDef, 5> oscillatorSliders{
    {{"dcoLfo", "LFO"}, {"dcoPwm", "PWM"}, {"dcoSub", "SUB"}, {"dcoNoise", "NOISE"}, {"dcoSpread", "FAT"}}};
constexpr std::array<SwitchDef, 4> oscillatorSwitches{{{"dcoRange", "RANGE", opt::range},
                                                       {"pwmSrc", "PW SRC", opt::pwmSource},
                                                       {"pulseOn", "PULSE", opt::offOn},
                                                       {"sawOn", "SAW", opt::offOn}}};

constexpr std::array<SliderDef, 6> filterSliders{{{"vcfDrive", "DRIVE"},
                                                  {"vcfFreq", "FREQ"},
                                                  {"vcfRes", "RES"},
                                                  {"vcfEnv", "ENV"},
                                                  {"vcfLfo", "LFO"},
                                                  {"vcfKybd", "KYBD"}}};
constexpr std::array<SwitchDef, 2> filterSwitches{
    {{"hpf", "HPF", opt::hpf}, {"vcfPol", "POL", opt::polarity}}};

constexpr std::array<SliderDef, 1> ampSliders{{{"vcaLevel", "LEVEL"}}};
constexpr std::array<SwitchDef, 1> ampSwitches{{{"vcaMode", "MODE", opt::vcaMode}}};

constexpr std::array<SliderDef, 4> envelopeSliders{
    {{"envA", "A"}, {"envD", "D"}, {"envS", "S"}, {"envR", "R"}}};

constexpr std::array<SwitchDef, 2> chorusSwitches{
    {{"chorus", "MODE", opt::chorus}, {"chorusVoice", "VOICE", opt::chorusVoice}}};

constexpr std::array<SliderDef, 3> delaySliders{
    {{"dlyTime", "TIME"}, {"dlyFeedback", "FDBK"}, {"dlyLevel", "LEVEL"}}};
constexpr std::array<SwitchDef, 1> delaySwitches{{{"dlyOn", "SW", opt::offOn}}};

constexpr std::array<SliderDef, 1> glideSliders{{{"glide", "TIME"}}};
constexpr std::array<SwitchDef, 1> glideSwitches{{{"soloOn", "MODE", opt::solo}}};

constexpr std::array<SliderDef, 1> tiltSliders{{{"tiltAmt", "AMT"}}};
constexpr std::array<SwitchDef, 1> tiltSwitches{{{"tiltDest", "DEST", opt::tiltDest}}};

// A `{}` gives an empty span: LFO and ENVELOPE have no switches, and CHORUS has no sliders. The 9
// in the type must track this list, because fewer initialisers still compile and leave blank
// trailing sections with empty titles.
constexpr std::array<SectionDef, 9> sections{{
    {"LFO", lfoSliders, {}},
    {"OSCILLATOR", oscillatorSliders, oscillatorSwitches},
    {"FILTER", filterSliders, filterSwitches},
    {"AMP", ampSliders, ampSwitches},
    {"ENVELOPE", envelopeSliders, {}},
    {"CHORUS", {}, chorusSwitches},
    {"DELAY", delaySliders, delaySwitches},
    {"GLIDE", glideSliders, glideSwitches},
    {"TILT", tiltSliders, tiltSwitches},
}};

} // namespace

std::span<const SectionDef> panelSections()
{
    // The std::array converts implicitly to a span of const elements.
    return sections;
}

} // namespace q51
