#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestHome.h"
#include "app/ManualMainThread.h"
#include "app/SynthController.h"
#include "app/WriteFaults.h"
#include "dsp/SynthEngine.h"
#include "platform/SettingsSuite.h"
#include "platform/WorkerPool.h"

namespace q51::test
{

// A controller over a bare engine with hand-driven main thread and suites of the test home.
class ControllerTest : public ::testing::Test
{
protected:
    TestHome home;
    ManualMainThread main;
    // The controller's file writes fail while this holds an error (it outlives the pool's tasks).
    WriteFaults writeFaults;
    WorkerPool workers{2};
    std::unique_ptr<SettingsSuite> shared = SettingsSuite::openGroup();
    std::unique_ptr<SettingsSuite> standard = SettingsSuite::openStandard();
    std::shared_ptr<SynthEngine> engine = std::make_shared<SynthEngine>();
    std::unique_ptr<SynthController> controller;

    ~ControllerTest() override
    {
        controller.reset();
        workers.drain();
    }

    ControllerServices services()
    {
        return {main, workers, *shared, *standard, DeferredWriter::defaultDelay, &writeFaults};
    }

    SynthController& make()
    {
        controller = std::make_unique<SynthController>(engine, true, services());
        return *controller;
    }

    // Waits for the worker pool and then runs what it posted back.
    void settle()
    {
        workers.drain();
        main.runPending();
    }

    // Renders `frames` frames through the engine, in blocks of 512.
    void render(int frames)
    {
        std::vector<float> l(512), r(512);
        while (frames > 0)
        {
            const int n = std::min(frames, 512);
            engine->render(l.data(), r.data(), n);
            frames -= n;
        }
    }

    // Waits for the controller's writer threads: what it stored is on disk afterwards.
    void landed()
    {
        if (controller) controller->flushWrites();
    }

    // What the suite holds once the controller's writes have landed.
    std::string storedText(SettingsSuite& suite, std::string_view key)
    {
        landed();
        const auto bytes = suite.data(key);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    void storeText(SettingsSuite& suite, std::string_view key, std::string_view text)
    {
        suite.set(key, Bytes(text.begin(), text.end()));
    }
};

} // namespace q51::test
