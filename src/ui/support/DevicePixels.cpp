#include "ui/support/DevicePixels.h"

namespace q51
{
namespace
{
using SoftwareState = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleClip = juce::RenderingHelpers::ClipRegions<SoftwareState>::RectangleListRegion;

// JUCE keeps the software renderer's state (its transform, clip and target image) in its protected
// state stack; a derived class may name that member, and the member pointer then reads it from any
// renderer.
struct RendererState : juce::LowLevelGraphicsSoftwareRenderer
{
    static SoftwareState& of(juce::LowLevelGraphicsSoftwareRenderer& renderer)
    {
        constexpr auto stack = &RendererState::stack;
        return *(renderer.*stack);
    }
};
} // namespace

std::optional<DevicePixels> devicePixels(juce::Graphics& g)
{
    auto* software = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*>(&g.getInternalContext());
    if (software == nullptr) return std::nullopt;
    auto& state = RendererState::of(*software);
    DevicePixels pixels{state.image, state.transform.getTransform()};
    pixels.nothingShows = state.clip == nullptr;
    if (const auto* rectangles = dynamic_cast<const RectangleClip*>(state.clip.get()))
        pixels.clip = &rectangles->clip;
    return pixels;
}

} // namespace q51
