#pragma once

#include <functional>
#include <memory>

#include "ui/frontpanel/JunoBlock.h"

namespace q51
{
class SynthController;

// The front panel's eleven blocks, each built with its controls bound to the controller: they
// read the patch (or the controller's state) when they paint and write through its operations.
// `faderH` is the height of every fader track.
std::unique_ptr<JunoBlock> makeOscillatorBlock(SynthController& synth, float faderH);
std::unique_ptr<JunoBlock> makeLfoBlock(SynthController& synth, float faderH);
std::unique_ptr<JunoBlock> makeSpliceBlock(SynthController& synth, float faderH);
std::unique_ptr<JunoBlock> makeFilterBlock(SynthController& synth, float faderH);
std::unique_ptr<JunoBlock> makeAmpBlock(SynthController& synth, float faderH);
std::unique_ptr<JunoBlock> makeEnvelopeBlock(SynthController& synth, float faderH);
std::unique_ptr<JunoBlock> makeTiltBlock(SynthController& synth);
std::unique_ptr<JunoBlock> makeChorusBlock(SynthController& synth);
std::unique_ptr<JunoBlock> makeDelayBlock(SynthController& synth);
std::unique_ptr<JunoBlock> makeArpeggioBlock(SynthController& synth);

// The TYPE key's setting: whether the computer keyboard plays notes.
struct TypeKeysBinding
{
    std::function<bool()> get;
    std::function<void(bool)> set;
};
std::unique_ptr<JunoBlock> makeKeyboardBlock(SynthController& synth, TypeKeysBinding typeKeys);

} // namespace q51
