#include "app/Q51AUViewController.h"

#include "app/LayPattern.h"
#include "app/SynthController.h"
#include "platform/WorkerPool.h"

namespace q51
{

// Where the unit's patch-applied callback posts to. The callback may run on any thread, also
// after it was replaced (the unit calls a copy), so it holds this and never the view controller;
// close() waits for a post under way and turns later ones away.
class Q51AUViewController::PatchInbox
{
public:
    PatchInbox(MainThread& main, std::weak_ptr<SynthController> controller, std::weak_ptr<Q51AudioUnit> unit)
        : main_(&main), controller_(std::move(controller)), unit_(std::move(unit))
    {
    }

    void deliver(const Patch& patch, Q51AudioUnit::PatchOrigin origin)
    {
        std::lock_guard lock(mutex_);
        if (main_ == nullptr) return;
        main_->post(
            [controller = controller_, unit = unit_, patch, origin]
            {
                const auto c = controller.lock();
                if (!c) return;
                // A patch the unit has moved on from is passed over: what replaced it came from
                // this panel or is told after it. One the unit holds sounds already: only shown.
                const auto u = unit.lock();
                if (u != nullptr && u->currentPatch() != patch) return;
                syncControllerPatch(*c, patch, origin, u != nullptr);
            });
    }

    void close()
    {
        std::lock_guard lock(mutex_);
        main_ = nullptr;
    }

private:
    std::mutex mutex_;
    MainThread* main_; // guarded by mutex_
    const std::weak_ptr<SynthController> controller_;
    const std::weak_ptr<Q51AudioUnit> unit_;
};

Q51AUViewController::Q51AUViewController(std::unique_ptr<MainThread> mainThread, bool isPlugin,
                                         SettingsSuite& shared, SettingsSuite& standard)
    : main_(std::move(mainThread)), isPlugin_(isPlugin), shared_(shared), standard_(standard)
{
}

Q51AUViewController::~Q51AUViewController()
{
    alive_.reset();
    if (embeddedUnit_ != nullptr) embeddedUnit_->setOnPatchApplied(nullptr);
    if (inbox_ != nullptr) inbox_->close();
    controller_.reset();
    if (workers_ != nullptr) workers_->drain();
    workers_.reset();
    main_.reset();
}

void Q51AUViewController::viewDidLoad()
{
    viewLoaded_ = true;
    embedPanel();
}

void Q51AUViewController::adopt(std::shared_ptr<host::AudioUnit> unit, bool part)
{
    auto ours = std::dynamic_pointer_cast<Q51AudioUnit>(std::move(unit));
    if (ours == nullptr) return;
    {
        std::lock_guard lock(unitLock_);
        audioUnit_ = std::move(ours);
    }
    // The face is view state of the main thread.
    main_->post(
        [this, alive = std::weak_ptr<int>(alive_), part]
        {
            if (alive.expired()) return;
            face_.setPart(part);
            embedPanel();
        });
}

std::shared_ptr<Q51AudioUnit> Q51AUViewController::audioUnit() const
{
    std::lock_guard lock(unitLock_);
    return audioUnit_;
}

void Q51AUViewController::embedPanel()
{
    if (embedded_ || !viewLoaded_) return;
    auto unit = audioUnit();
    if (unit == nullptr) return;
    embedded_ = true;
    embeddedUnit_ = unit;

    workers_ = std::make_unique<WorkerPool>();
    controller_ = std::make_shared<SynthController>(
        unit->sharedEngine(), isPlugin_, ControllerServices{*main_, *workers_, shared_, standard_});
    // From here the panel's sound reaches the engine through the unit, one patch at a time, so the
    // unit holds (and saves as its state) what the panel plays, with or without render resources.
    controller_->sendSoundTo(
        [weak = std::weak_ptr<Q51AudioUnit>(unit)](const Patch& patch)
        {
            if (const auto u = weak.lock()) u->applyPatch(patch, Q51AudioUnit::PatchOrigin::panel);
        });
    controller_->setPatch(unit->currentPatch()); // copied under the unit's patch lock
    controller_->importFromICloudAsync();

    inbox_ = std::make_shared<PatchInbox>(*main_, controller_, unit);
    unit->setOnPatchApplied([inbox = inbox_](const Patch& patch, Q51AudioUnit::PatchOrigin origin)
                            { inbox->deliver(patch, origin); });
}

void Q51AUViewController::syncControllerPatch(SynthController& controller, const Patch& patch,
                                              Q51AudioUnit::PatchOrigin origin, bool sounding)
{
    if (controller.patch() != patch)
    {
        if (sounding)
            controller.adoptPatch(patch);
        else
            controller.setPatch(patch);
    }
    // Else the next start would prefer the shared current patch, the sound from before the load.
    // Stored even when equal: the panel may have started from this very state, never stored.
    if (origin == Q51AudioUnit::PatchOrigin::savedState) controller.persistCurrentPatch();
}

std::string Q51AUViewController::soundName() const
{
    return controller_ != nullptr ? controller_->patch().name : std::string();
}

void Q51AUViewController::stepSound(int step)
{
    if (controller_ != nullptr) controller_->stepSound(step);
}

void Q51AUViewController::openSounds()
{
    if (controller_ != nullptr) controller_->setShowLibrary(true);
}

std::optional<std::string> Q51AUViewController::layPattern(std::span<const std::uint8_t> file, int transpose)
{
    if (controller_ == nullptr) return std::nullopt;
    return q51::layPattern(*controller_, file, transpose).slotName();
}

} // namespace q51
