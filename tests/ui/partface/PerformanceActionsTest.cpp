/*
 * Tests the performance helpers behind the part face's cluster and drawers against a live
 * controller and engine. These cover drawer exclusivity, clamping the octave to ±2 and its
 * readout, releasing notes when hold is turned off, choosing a key root and scale (stored,
 * labelled and listed as note names), arp mode switching, and solo and choice keys. It also tests
 * readArp's defaults, how it saturates huge stored integers, and the glide and tilt readouts. The
 * fixture class adds nothing; it exists only so TEST_F can use UiControllerFixture.
 */
#include <gtest/gtest.h>

#include <limits>

#include "UiTestSupport.h"
#include "app/Notices.h"
#include "core/LenientDecoding.h"
#include "core/ScaleType.h"
#include "support/SynthEngineProbe.h"
#include "ui/partface/PerformanceActions.h"

namespace q51
{
namespace
{

using namespace performance;

class PerformanceActions : public test::UiControllerFixture
{
};

TEST(DrawerState, AtMostOneDrawerIsOpen)
{
    // A default DrawerState has both drawers closed.
    DrawerState d;
    d.toggleArp();
    EXPECT_TRUE(d.arpOpen);
    d.toggleKey(); // KEY while ARP is open: KEY opens, ARP closes
    EXPECT_TRUE(d.keyOpen);
    EXPECT_FALSE(d.arpOpen);
    d.toggleKey(); // KEY again: both closed
    EXPECT_FALSE(d.keyOpen);
    EXPECT_FALSE(d.arpOpen);
    EXPECT_FALSE(d.anyOpen());
    d.toggleArp();
    // Two ARP toggles in a row return to all closed.
    d.toggleArp();
    EXPECT_FALSE(d.anyOpen());
}

TEST_F(PerformanceActions, OctaveStaysWithinTwoEitherWay)
{
    auto& synth = make();
    for (int i = 0; i < 4; ++i)
        octaveUp(synth);
    EXPECT_EQ(synth.octave(), 2);
    // Six steps down from +2 pass through 0 and stop at -2.
    for (int i = 0; i < 6; ++i)
        octaveDown(synth);
    EXPECT_EQ(synth.octave(), -2);
    // The readout always shows a sign, including "+0".
    const std::pair<int, std::string> readouts[] = {{0, "+0"}, {2, "+2"}, {-1, "-1"}, {-2, "-2"}};
    for (const auto& [octave, text] : readouts)
        EXPECT_EQ(octaveReadout(octave), text);
}

TEST_F(PerformanceActions, HoldTogglesAndReleasesHeldNotesWhenOff)
{
    auto& synth = make();
    toggleHold(synth);
    EXPECT_TRUE(synth.holdOn());
    // Plays middle C (note 60) while hold is on, so turning hold off has a held note to release.
    synth.noteOn(60, 0.8f);
    toggleHold(synth);
    EXPECT_FALSE(synth.holdOn());
    EXPECT_TRUE(synth.heldNotes().empty());
}

TEST_F(PerformanceActions, ScaleChoiceTogglesAndPersists)
{
    auto& synth = make();
    pickKeyRoot(synth, 2);
    EXPECT_EQ(synth.keyRoot(), 2);
    // The chosen root is also written to the standard store under keyRootKey.
    EXPECT_EQ(standard->integerValue(SynthController::keyRootKey), 2);
    // A root alone sets no scale, so the chip still reads KEY and the hint is the noScale notice.
    EXPECT_EQ(scaleHintText(synth), noticeText(Notice::noScale));
    EXPECT_EQ(synth.keyLabel(), "KEY");

    pickScale(synth, "Major");
    ASSERT_TRUE(synth.keyScaleName());
    EXPECT_EQ(*synth.keyScaleName(), "Major");
    EXPECT_EQ(standard->string(SynthController::keyScaleKey), "Major");
    EXPECT_EQ(synth.keyLabel(), "D MAJ");
    // Root 2 is D, and the hint lists the scale's notes with sharps, separated by two spaces.
    EXPECT_EQ(scaleHintText(synth), "D  E  F\u266F  G  A  B  C\u266F");

    pickScale(synth, "Dorian"); // another scale replaces it
    EXPECT_EQ(*synth.keyScaleName(), "Dorian");
    pickScale(synth, "Dorian"); // the chosen one again clears it
    EXPECT_FALSE(synth.keyScaleName());
    // Clearing the scale removes its stored key, not just the in-memory name.
    EXPECT_FALSE(standard->string(SynthController::keyScaleKey));
    EXPECT_EQ(synth.keyLabel(), "KEY");
    EXPECT_EQ(scaleHintText(synth), noticeText(Notice::noScale));

    pickScale(synth, "Blues");
    clearScale(synth);
    EXPECT_FALSE(synth.keyScaleName());
}

TEST_F(PerformanceActions, UnknownStoredScaleLightsKeyButHintsToPick)
{
    auto& synth = make();
    synth.setKeyScaleName(std::string("Hexatonic Mystery"));
    // A stored name that matches no known scale still lights the chip, but with no intervals to
    // list, the hint asks for a scale instead.
    EXPECT_NE(synth.keyLabel(), "KEY");
    EXPECT_EQ(scaleHintText(synth), noticeText(Notice::noScale));
}

TEST_F(PerformanceActions, HintWrapsNotesPastB)
{
    auto& synth = make();
    pickKeyRoot(synth, 11);
    pickScale(synth, "Minor Pentatonic");
    std::string want;
    // Builds the expected hint from the fourth listed scale's intervals, with each note taken
    // modulo 12; for example, an interval of 3 above root 11 gives (11 + 3) % 12 = 2.
    for (const int i : ScaleType::all()[3].intervals)
    {
        if (!want.empty()) want += "  ";
        want += keyRootNames()[static_cast<std::size_t>((11 + i) % 12)];
    }
    EXPECT_EQ(scaleHintText(synth), want);
    EXPECT_EQ(want.substr(0, 1), "B");
}

TEST_F(PerformanceActions, ArpModeTurnsTheArpeggiatorOnAndOffResetsIt)
{
    auto& synth = make();
    // Picking a mode also turns the arpeggiator on and marks the patch as edited.
    pickArpMode(synth, 2);
    EXPECT_EQ(synth.patch().value("arpOn"), 1.0);
    EXPECT_EQ(synth.patch().value("arpMode"), 2.0);
    EXPECT_TRUE(synth.isEdited());

    synth.noteOn(48, 1.0f);
    // Renders enough audio for the engine to take in the note-on before the arpeggiator's held
    // notes are checked.
    render(20000);
    EXPECT_EQ(q51::SynthEngineProbe(*engine).arpeggiator().held().size(), 1u);
    pickArpMode(synth, 0); // choosing a mode posts nothing: the held note stays
    render(512);
    EXPECT_EQ(q51::SynthEngineProbe(*engine).arpeggiator().held().size(), 1u);

    // Turning the arp off empties its held notes and leaves nothing sounding, which reads as -1.
    arpOff(synth);
    EXPECT_EQ(synth.patch().value("arpOn"), 0.0);
    render(512);
    EXPECT_TRUE(q51::SynthEngineProbe(*engine).arpeggiator().held().empty());
    EXPECT_EQ(q51::SynthEngineProbe(*engine).arpeggiator().sounding(), -1);
}

TEST_F(PerformanceActions, SoloAndChoicesWriteTheirKeys)
{
    auto& synth = make();
    setSolo(synth, 1);
    EXPECT_EQ(synth.patch().value("soloOn"), 1.0);
    setSolo(synth, 0);
    EXPECT_EQ(synth.patch().value("soloOn"), 0.0);
    setChoice(synth, "arpRange", 3);
    EXPECT_EQ(synth.patch().value("arpRange"), 3.0);
    setChoice(synth, "tiltDest", 2);
    EXPECT_EQ(synth.patch().value("tiltDest"), 2.0);
    // readArp reads back the same keys that setChoice wrote.
    const auto r = readArp(synth.patch());
    EXPECT_EQ(r.range, 3);
    EXPECT_EQ(r.dest, 2);
}

TEST_F(PerformanceActions, ArpReadingOfAbsentOrZeroRangeIsOneOctave)
{
    auto& synth = make();
    // A patch with no arpRange reads as one octave, and so does a stored 0.
    EXPECT_EQ(readArp(synth.patch()).range, 1);
    setChoice(synth, "arpRange", 0);
    EXPECT_EQ(readArp(synth.patch()).range, 1);
    EXPECT_FALSE(readArp(synth.patch()).on);
}

TEST(PerformanceTexts, ArpReadingOfAStoredPatchWithHugeIntegersSaturates)
{
    // A hand-edited patch: the decoder takes any 64-bit integer for a switch.
    const auto patch = decodePatchLeniently(R"({"name": "EDITED", "arpMode": 9223372036854775807,
        "arpRange": 9223372036854775807, "tiltDest": -9223372036854775808})");
    ASSERT_TRUE(patch);
    const auto r = readArp(*patch);
    EXPECT_EQ(r.mode, std::numeric_limits<int>::max());
    EXPECT_EQ(r.range, std::numeric_limits<int>::max());
    EXPECT_EQ(r.dest, std::numeric_limits<int>::min());
}

TEST(PerformanceTexts, GlideAndTiltReadouts)
{
    // Up to 0.005 reads OFF. Past that, the table fits 1500·v² milliseconds: 0.5 gives 0.25 × 1500
    // = 375, and 0.018 gives about 0.49, shown as 0.
    const std::pair<double, std::string> glide[] = {{0.0, "OFF"},    {0.005, "OFF"},  {0.006, "0 MS"},
                                                    {0.018, "0 MS"}, {0.5, "375 MS"}, {1.0, "1500 MS"}};
    for (const auto& [v, text] : glide)
        EXPECT_EQ(glideDisplay(v), text) << v;
    const std::pair<double, std::string> tilt[] = {
        {0.0, "OFF"},
        {0.005, "OFF"},
        {0.006, "1"},
        {0.5, "50"},
        {1.0, "100"},
        {1e300, std::to_string(std::numeric_limits<long long>::max())}}; // a stored patch's huge amount
    for (const auto& [v, text] : tilt)
        EXPECT_EQ(tiltDisplay(v), text) << v;
}

} // namespace
} // namespace q51
