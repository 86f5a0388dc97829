/*
 * Holds the host side of the LV2 features for test instruments. It keeps a URID map that numbers
 * URIs from 1 in order of first request, the matching unmap, and an options array holding the
 * block lengths and sample rate. The feature structs point at members, so all of them are built in
 * the constructor and must not move afterwards.
 */
#include "Lv2Features.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>

namespace q51::test
{

Lv2Features::Lv2Features(double sampleRate, std::int32_t maxBlock)
    : maxBlock_(maxBlock), rate_(static_cast<float>(sampleRate))
{
    // The list ends with an entry whose key is 0 and value null, the terminator LV2 option arrays
    // use.
    options_ = {
        {LV2_OPTIONS_INSTANCE, 0, urid(LV2_BUF_SIZE__minBlockLength), sizeof(std::int32_t),
         urid(LV2_ATOM__Int), &minBlock_},
        {LV2_OPTIONS_INSTANCE, 0, urid(LV2_BUF_SIZE__maxBlockLength), sizeof(std::int32_t),
         urid(LV2_ATOM__Int), &maxBlock_},
        {LV2_OPTIONS_INSTANCE, 0, urid(LV2_PARAMETERS__sampleRate), sizeof(float), urid(LV2_ATOM__Float),
         &rate_},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr},
    };
    mapFeature_ = {LV2_URID__map, &map_};
    unmapFeature_ = {LV2_URID__unmap, &unmap_};
    // Holds options_.data(), so options_ must not be resized after this.
    optionsFeature_ = {LV2_OPTIONS__options, options_.data()};
    boundedFeature_ = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
    // Null-terminated, as list() hands it to lilv.
    features_ = {&mapFeature_, &unmapFeature_, &optionsFeature_, &boundedFeature_, nullptr};
}

std::uint32_t Lv2Features::urid(const std::string& uri)
{
    return mapUri(this, uri.c_str());
}

std::string Lv2Features::uri(std::uint32_t urid) const
{
    std::lock_guard lock(uridLock_);
    // Unknown ids, including 0, give an empty string.
    return urid >= 1 && urid <= uris_.size() ? uris_[urid - 1] : std::string();
}

LV2_URID Lv2Features::mapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    auto* self = static_cast<Lv2Features*>(handle);
    std::lock_guard lock(self->uridLock_);
    // try_emplace inserts only a new URI, proposing the next id; the first URI gets 1 and the
    // second 2, while a repeated URI returns its first id. uris_[id - 1] then holds the URI for
    // id.
    auto [it, added] = self->urids_.try_emplace(uri, std::uint32_t(self->uris_.size() + 1));
    if (added) self->uris_.push_back(uri);
    return it->second;
}

const char* Lv2Features::unmapUrid(LV2_URID_Unmap_Handle handle, LV2_URID urid)
{
    auto* self = static_cast<Lv2Features*>(handle);
    std::lock_guard lock(self->uridLock_);
    // Reverse of mapUri under the same lock; unknown ids give nullptr.
    return urid >= 1 && urid <= self->uris_.size() ? self->uris_[urid - 1].c_str() : nullptr;
}

} // namespace q51::test
