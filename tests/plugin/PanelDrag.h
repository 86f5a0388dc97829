#pragma once

#include <memory>
#include <string_view>

#include "app/ManualMainThread.h"
#include "app/SynthController.h"
#include "dsp/SynthEngine.h"
#include "platform/WorkerPool.h"
#include "unit/SharedDefaults.h"

namespace q51::test
{

// The panel of another instance (or of the standalone app), in the test program: a controller
// over an engine of its own that stores the shared current patch and posts the change on every
// step of a drag, as the plugin under test's patch mirror expects. Removes the shared patch when
// it goes, so later instances start from their own.
class PanelDrag
{
public:
    PanelDrag() : controller_(std::make_shared<SynthEngine>(), false, controllerServices(main_, workers_)) {}
    ~PanelDrag()
    {
        sharedDefaults().waitForWrites();
        sharedDefaults().remove(sharedKeys::current);
        workers_.drain();
    }
    PanelDrag(const PanelDrag&) = delete;
    PanelDrag& operator=(const PanelDrag&) = delete;

    void step(std::string_view key, double value)
    {
        controller_.setParam(key, value);
        main_.runPending();
    }

private:
    ManualMainThread main_;
    WorkerPool workers_{1};
    SynthController controller_;
};

} // namespace q51::test
