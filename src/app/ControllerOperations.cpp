// The controller's sound and key operations: parameter writes, the sample voice, note releases,
// stepping through sounds and the key label.
#include "app/SynthController.h"

#include "app/PatchNames.h"
#include "core/FactoryPatches.h"
#include "dsp/SynthEngine.h"
#include "unit/SampleFiles.h"

namespace q51
{

// Twelve pitch-class names indexed by semitones above C, with sharps written using the Unicode
// sharp sign.
const std::array<std::string_view, 12>& keyRootNames()
{
    static constexpr std::array<std::string_view, 12> names = {
        "C", "C\u266F", "D", "D\u266F", "E", "F", "F\u266F", "G", "G\u266F", "A", "A\u266F", "B"};
    return names;
}

void SynthController::setParam(std::string_view key, double value)
{
    // Edits a copy and hands the whole patch to setPatch, so a single parameter change takes the
    // same path as loading a patch; the patch is then marked edited and stored.
    Patch copy = patch_;
    copy.setValue(key, value);
    setPatch(std::move(copy));
    publish(isEdited_, true);
    persistCurrentPatch();
}

void SynthController::syncSampleVoice()
{
    const auto& name = patch_.smpName;
    // A file is read only when the sample name changed; loadedSampleName_ holds what the engine
    // was last given, so applying the same patch again reads nothing.
    if (name == loadedSampleName_) return;
    loadedSampleName_ = name;
    // Reads the file here, on the main thread; the engine takes it at its next block.
    engine_->stageSample(loadSampleVoice(name));
}

void SynthController::releaseHeldNotes()
{
    // Notes held from the panel and from MIDI each get a note-off at velocity 1, and then both
    // sets are cleared.
    for (const int note : heldNotes_)
        engine_->postEvent(SynthEngine::EventKind::noteOff, note, 1.0f);
    publish(heldNotes_, {});
    for (const int note : midiHeldNotes_)
        engine_->postEvent(SynthEngine::EventKind::noteOff, note, 1.0f);
    publish(midiHeldNotes_, {});
}

void SynthController::stepSound(int delta)
{
    // Steps through the user library followed by the factory patches, wrapping around the combined
    // list; the first patch bearing the current name is the one stepped from.
    std::vector<Patch> list = userLibrary_;
    const auto& factory = factoryPatches().patches;
    list.insert(list.end(), factory.begin(), factory.end());
    if (list.empty()) return;
    const auto length = static_cast<long long>(list.size());
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const Patch& p) { return p.name == patch_.name; });
    // When the current name is in neither list, stepping forward starts at the first patch and
    // stepping back starts at the last.
    long long index;
    if (found != list.end())
    {
        const long long i = found - list.begin();
        // The double modulo keeps negative steps in 0…length-1: with length 5, i 0 and delta -1,
        // (-1 % 5 + 5) % 5 = 4.
        index = ((i + delta) % length + length) % length;
    }
    else
        index = delta > 0 ? 0 : length - 1;
    loadPatch(list[static_cast<std::size_t>(index)]);
}

std::string SynthController::keyLabel() const
{
    // With no scale chosen, the label is just "KEY".
    if (!keyScaleName_) return "KEY";
    // Wraps keyRoot_ into 0…11 even when it is negative: -1 becomes 11, which is "B".
    const int r = ((keyRoot_ % 12) + 12) % 12;
    return std::string(keyRootNames()[static_cast<std::size_t>(r)]) + " " + shortScaleName(*keyScaleName_);
}

std::string SynthController::shortScaleName(std::string_view name)
{
    if (name == "Major") return "MAJ";
    if (name == "Minor") return "MIN";
    if (name == "Major Pentatonic") return "MAJ PENT";
    if (name == "Minor Pentatonic") return "MIN PENT";
    // Any other scale shows its name in upper case.
    return upperCased(name);
}

std::optional<std::pair<int, ScaleType>> SynthController::currentScale() const
{
    if (!keyScaleName_) return std::nullopt;
    // A stored name that no ScaleType has gives none, the same as when no key is set.
    for (const auto& scale : ScaleType::all())
        if (scale.name == *keyScaleName_) return std::make_pair(keyRoot_, scale);
    return std::nullopt;
}

} // namespace q51
