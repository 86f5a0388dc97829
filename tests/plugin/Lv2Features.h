#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

namespace q51::test
{

// What a host offers the instruments it loads: URID map and unmap (thread-safe), the options
// (block lengths, sample rate) and bounded block lengths. Not copyable: the features point into it.
class Lv2Features
{
public:
    Lv2Features(double sampleRate, std::int32_t maxBlock);
    Lv2Features(const Lv2Features&) = delete;
    Lv2Features& operator=(const Lv2Features&) = delete;

    // The null-terminated list for lilv_plugin_instantiate.
    const LV2_Feature* const* list() const { return features_.data(); }
    LV2_URID_Map* map() { return &map_; }
    LV2_URID_Unmap* unmap() { return &unmap_; }
    std::uint32_t urid(const std::string& uri);
    std::string uri(std::uint32_t urid) const;

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    static const char* unmapUrid(LV2_URID_Unmap_Handle handle, LV2_URID urid);

    mutable std::mutex uridLock_;
    std::map<std::string, std::uint32_t> urids_;
    std::vector<std::string> uris_;
    LV2_URID_Map map_{this, &mapUri};
    LV2_URID_Unmap unmap_{this, &unmapUrid};
    std::int32_t minBlock_ = 1;
    std::int32_t maxBlock_;
    float rate_;
    std::vector<LV2_Options_Option> options_;
    LV2_Feature mapFeature_{};
    LV2_Feature unmapFeature_{};
    LV2_Feature optionsFeature_{};
    LV2_Feature boundedFeature_{};
    std::vector<const LV2_Feature*> features_;
};

} // namespace q51::test
