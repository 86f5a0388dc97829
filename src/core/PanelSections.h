#pragma once

#include <span>
#include <string_view>

// How the sound's parameters are grouped on the panel: nine sections of faders and switches,
// each control named by its Patch key. Constant data; safe to read from any thread.
namespace q51
{

struct SliderDef
{
    std::string_view id;
    std::string_view label;
};

struct SwitchDef
{
    std::string_view id;
    std::string_view label;
    std::span<const std::string_view> options; // position names, 0 … count − 1
};

struct SectionDef
{
    std::string_view title;
    std::span<const SliderDef> sliders;
    std::span<const SwitchDef> switches;
};

// "LFO", "OSCILLATOR", "FILTER", "AMP", "ENVELOPE", "CHORUS", "DELAY", "GLIDE", "TILT"; controls
// in panel order.
std::span<const SectionDef> panelSections();

} // namespace q51
