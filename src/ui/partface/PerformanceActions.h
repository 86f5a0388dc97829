#pragma once

#include <array>
#include <string>
#include <string_view>

namespace q51
{
class SynthController;
struct Patch;

// Which drawer of the part face is open: at most one at a time.
struct DrawerState
{
    bool keyOpen = false;
    bool arpOpen = false;

    void toggleKey();
    void toggleArp();
    bool anyOpen() const { return keyOpen || arpOpen; }
};

// What the performance cluster and the KEY and ARP drawers do and show. Every change goes through
// the controller's operations; the texts are the readouts the chips and sliders carry. Main thread.
namespace performance
{

inline constexpr std::array<std::string_view, 3> arpModeNames{"UP", "U&D", "DOWN"};
inline constexpr std::array<int, 3> arpRanges{1, 2, 3};
inline constexpr std::array<std::string_view, 3> tiltDestNames{"VCF", "PITCH", "PWM"};
constexpr int lowestOctave = -2;
constexpr int highestOctave = 2;

void octaveDown(SynthController& synth);
void octaveUp(SynthController& synth);
void toggleHold(SynthController& synth);
void pickKeyRoot(SynthController& synth, int root);
// Picking the chosen scale again clears it.
void pickScale(SynthController& synth, std::string_view name);
void clearScale(SynthController& synth);
// Stores the arpeggiator off, then resets the arpeggiator, solo and held notes in the engine.
void arpOff(SynthController& synth);
void pickArpMode(SynthController& synth, int mode);
void setSolo(SynthController& synth, int value);
void setChoice(SynthController& synth, std::string_view key, int index);

// The arpeggiator drawer's reading of a patch.
struct ArpReading
{
    bool on = false;
    int mode = 0;
    int range = 1;
    bool solo = false;
    int dest = 0;
};
ArpReading readArp(const Patch& patch);

// "+0", "+2", "-1".
std::string octaveReadout(int octave);
// The chosen scale's notes from its root, two spaces apart; a prompt while none is chosen.
std::string scaleHintText(const SynthController& synth);
// "OFF" up to 0.005, else the glide time, "375 MS".
std::string glideDisplay(double value);
// "OFF" up to 0.005, else the amount in percent, "50".
std::string tiltDisplay(double value);

} // namespace performance
} // namespace q51
