#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/urid/urid.h>

#include "Lv2Features.h"

namespace q51::test
{

// A minimal LV2 host on lilv: loads one bundle, maps URIDs, offers the features JUCE's LV2
// plugins require, and runs instances with MIDI and patch:Set input. One thread.
class Lv2World
{
public:
    Lv2World(const std::string& bundlePath, const std::string& pluginUri);
    ~Lv2World();
    Lv2World(const Lv2World&) = delete;
    Lv2World& operator=(const Lv2World&) = delete;

    const LilvPlugin* plugin() const { return plugin_; }
    LilvWorld* world() const { return world_; }
    LV2_URID_Map* map() { return features_.map(); }
    LV2_URID_Unmap* unmap() { return features_.unmap(); }
    const LV2_Feature* const* features() const { return features_.list(); }
    std::uint32_t urid(const std::string& uri) { return features_.urid(uri); }
    std::string uri(std::uint32_t urid) const { return features_.uri(urid); }

    // Preset URIs with their labels, as the bundle lists them.
    std::map<std::string, std::string> presets() const;

    static constexpr double sampleRate = 48000.0;
    static constexpr std::int32_t maxBlock = 1024;

private:
    Lv2Features features_{sampleRate, maxBlock};
    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
};

// One running plugin instance with its ports connected.
class Lv2Instance
{
public:
    explicit Lv2Instance(Lv2World& world);
    ~Lv2Instance();
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    LilvInstance* instance() const { return instance_; }

    // Called with true just before and false just after each call into the plugin's run.
    std::function<void(bool running)> onRun;

    // Queued for the next run, at frame 0.
    void midi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void setParameter(const std::string& parameterUri, float value);

    // Runs `frames` frames in blocks of at most maxBlock; returns the left channel, then the right.
    std::vector<float> run(std::uint32_t frames);

    // Parameter values the plugin reported on its output since the last call (by parameter URI).
    std::map<std::string, float> takeReportedValues();
    // How many reports each parameter URI had since the last call.
    std::map<std::string, int> takeReportCounts();

    // The state as a lilv state object (owned by the caller) and as Turtle text.
    LilvState* saveState();
    std::string stateText(LilvState* state);
    void restore(const LilvState* state);

private:
    struct Event
    {
        bool isMidi = true;
        std::uint8_t bytes[3]{};
        std::uint32_t property = 0;
        float value = 0.0f;
    };
    void writeInput();
    void readOutput();
    static const void* portValue(const char* symbol, void* userData, std::uint32_t* size,
                                 std::uint32_t* type);
    static void setPortValue(const char* symbol, void* userData, const void* value, std::uint32_t size,
                             std::uint32_t type);

    Lv2World& world_;
    LilvInstance* instance_ = nullptr;
    std::vector<Event> pending_;
    std::map<std::string, float> reported_;
    std::map<std::string, int> reportCounts_;
    alignas(8) std::uint8_t input_[65536]{};
    alignas(8) std::uint8_t output_[65536]{};
    std::vector<float> left_, right_;
    float latency_ = 0.0f;
    float freeWheeling_ = 0.0f;
    float enabled_ = 1.0f;
    std::uint32_t inPort_ = 0, outPort_ = 0;
};

} // namespace q51::test
