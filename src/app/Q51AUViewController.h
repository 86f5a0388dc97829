#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "app/FaceMode.h"
#include "app/MainThread.h"
#include "core/Patch.h"
#include "unit/Q51AudioUnit.h"
#include "unit/SharedDefaults.h"

namespace q51
{
class SynthController;
class WorkerPool;
namespace host
{
class AudioUnit;
}

// What the instrument's view controller holds besides its views: the unit it serves, the panel's
// controller with its worker pool, and the face. Plugin hosts delete editors when their window
// closes, so this outlives them: the editor calls viewDidLoad() when it opens, and the panel is
// embedded once, when both a view has loaded and a unit has been adopted; reopening finds it.
// Threads: adopt() from any thread; everything else on the main thread. The unit's patch-applied
// callback may come from any thread and hands over to the main thread.
class Q51AUViewController
{
public:
    static constexpr int wholeWidth = 1224;
    static constexpr int wholeHeight = 676;
    static constexpr int preferredWidth = 1102;
    static constexpr int preferredHeight = 608;

    // `isPlugin` is false only in the container application. The main thread object goes last.
    explicit Q51AUViewController(std::unique_ptr<MainThread> mainThread, bool isPlugin,
                                 SettingsSuite& shared = sharedDefaults(),
                                 SettingsSuite& standard = standardDefaults());
    // Tear-down: the unit's callback cleared, the controller destroyed, the workers drained, then
    // the main thread object.
    ~Q51AUViewController();
    Q51AUViewController(const Q51AUViewController&) = delete;
    Q51AUViewController& operator=(const Q51AUViewController&) = delete;

    // A view has loaded (each editor opening says so): embeds the panel if a unit is there.
    void viewDidLoad();
    bool isViewLoaded() const { return viewLoaded_; }

    // Takes the unit (ignored unless it is a Q51AudioUnit), sets the face and queues embedding.
    // After embedding, the panel stays tied to the first unit.
    void adopt(std::shared_ptr<host::AudioUnit> unit, bool part);

    bool partFace() const { return face_.part(); }
    void setPartFace(bool part) { face_.setPart(part); }
    std::string soundName() const; // "" before embedding
    void stepSound(int step);
    void openSounds();
    // Lays a Standard MIDI File into the first empty pattern slot: "P1"…"P8", or none.
    std::optional<std::string> layPattern(std::span<const std::uint8_t> file, int transpose);

    bool embedded() const { return embedded_; }
    SynthController* controller() const { return controller_.get(); }
    FaceMode& face() { return face_; }
    MainThread& mainThread() const { return *main_; }
    std::shared_ptr<Q51AudioUnit> audioUnit() const;

    // The main-thread half of the unit's patch-applied callback: the controller takes `patch` when
    // it differs, only showing it when it is `sounding` (the unit still holds it), else sending it
    // on. A restored saved state is also stored as the shared current patch, so that it is the
    // sound of the next start; other patches store nothing.
    static void syncControllerPatch(SynthController& controller, const Patch& patch,
                                    Q51AudioUnit::PatchOrigin origin, bool sounding = false);

private:
    class PatchInbox;

    void embedPanel();
    void queueEmbedding();

    std::unique_ptr<MainThread> main_; // first in, last out
    bool isPlugin_;
    SettingsSuite& shared_;
    SettingsSuite& standard_;

    mutable std::mutex unitLock_; // adopt() may come from any thread
    std::shared_ptr<Q51AudioUnit> audioUnit_;
    bool viewLoaded_ = false;
    bool embedded_ = false;
    std::shared_ptr<Q51AudioUnit> embeddedUnit_; // the unit whose callback is ours
    std::unique_ptr<WorkerPool> workers_;
    std::shared_ptr<SynthController> controller_;
    std::shared_ptr<PatchInbox> inbox_;
    FaceMode face_;

    // Tasks queued on the main thread hold this weakly.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

} // namespace q51
