#include "app/SynthController.h"

#include "dsp/SynthEngine.h"
#include "platform/SettingsSuite.h"
#include "platform/WorkerPool.h"
#include "unit/SharedDefaults.h"

namespace q51
{

ControllerServices controllerServices(MainThread& mainThread, WorkerPool& workers)
{
    return {mainThread, workers, sharedDefaults(), standardDefaults()};
}

// Start-up, in this order: stored key, scale and metronome, and the pattern store (as the parts
// are built); the one-time settings copy; the current patch, library, memories and volume (the
// engine takes the volume there); seeding the store from the memories; the engine's pattern,
// metronome, tape and patch;
// the sample voice; speaker output; the preset folder's read, on the worker pool (its patches join
// the library once read).
SynthController::SynthController(std::shared_ptr<SynthEngine> engine, bool isPlugin,
                                 const ControllerServices& services)
    : engine_(std::move(engine)), isPlugin_(isPlugin), notices_(services.mainThread, changes),
      records_(services.writeDelay, "q51.records", notices_.reporter()),
      presetFiles_(services.writeDelay, "q51.presets", notices_.reporter()),
      sound_(*engine_, services.shared, changes, notices_.soundReporter()), key_(services.standard, changes),
      overlays_(changes), cloud_(services.mainThread, services.workers, services.writeFaults),
      library_(sound_, overlays_, cloud_, services.shared, changes,
               {records_, presetFiles_, services.writeFaults}),
      sequence_(sound_, overlays_, services.shared, records_, changes),
      recorded_(
          *engine_, services.mainThread, services.standard, changes, records_,
          [this](WriteFailure failure) { notices_.report(failure); }, services.writeFaults),
      performance_(*engine_, services.mainThread, services.standard, sound_, recorded_, sequence_, changes,
                   onNoteQueued)
{
    notices_.checkSettings(services.shared, services.standard);
    migrateDefaults(services.standard, services.shared);
    sound_.loadStored();
    library_.loadStored();
    sequence_.loadStored();
    sound_.loadStoredVolume();
    recorded_.seedFrom(sequence_.memories());

    recorded_.pushToEngine();
    engine_->setMetronome(performance_.metronome());
    // The tape's ring is zeroed by the megabyte (46 MB at 48 kHz): a worker makes it, not the
    // message thread; the engine records into it from the first block after.
    services.workers.async([engine = engine_] { engine->allocateTape(engine->sampleRate()); });
    sound_.applyToEngine();
    sound_.setSpeakerOut(services.shared.boolValue(speakerOutKey));
    library_.importPresetFolder(services.mainThread, services.workers);
}

SynthController::~SynthController()
{
    // The writes report to the notices, which go with the parts.
    flushWrites();
}

void SynthController::flushWrites()
{
    records_.flush();
    presetFiles_.flush();
}

} // namespace q51
