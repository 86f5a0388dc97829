#pragma once

#include <array>
#include <string_view>

// Names of switch positions, shared by the parameter table and the panel's sections so that
// both always show the same words.
namespace q51::switchoptions
{

inline constexpr std::array<std::string_view, 3> range{"16'", "8'", "4'"};
inline constexpr std::array<std::string_view, 3> pwmSource{"LFO", "MAN", "ENV"};
inline constexpr std::array<std::string_view, 2> offOn{"OFF", "ON"};
inline constexpr std::array<std::string_view, 4> hpf{"0", "1", "2", "3"};
inline constexpr std::array<std::string_view, 2> polarity{"NORM", "INV"};
inline constexpr std::array<std::string_view, 2> vcaMode{"ENV", "GATE"};
inline constexpr std::array<std::string_view, 4> chorus{"OFF", "I", "II", "I+II"};
inline constexpr std::array<std::string_view, 2> chorusVoice{"106", "60"};
inline constexpr std::array<std::string_view, 2> solo{"POLY", "SOLO"};
inline constexpr std::array<std::string_view, 3> tiltDest{"VCF", "PITCH", "PWM"};

} // namespace q51::switchoptions
