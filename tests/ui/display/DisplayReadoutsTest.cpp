/*
 * Checks the exact text each readout prints for chosen numbers, including where a unit or format
 * switches, and the signed or switched values read from a patch.
 */
#include <gtest/gtest.h>

#include "core/Patch.h"
#include "ui/display/DisplayReadouts.h"

using namespace q51;

TEST(DisplayReadouts, Cutoff)
{
    EXPECT_EQ(readouts::cutoff(35), "35 HZ");
    EXPECT_EQ(readouts::cutoff(440), "440 HZ");
    // 999.6 rounds to 1000 yet stays in hertz, so the unit follows the value before rounding;
    // kilohertz carry one decimal.
    EXPECT_EQ(readouts::cutoff(999.6), "1000 HZ");
    EXPECT_EQ(readouts::cutoff(1000), "1.0 KHZ");
    EXPECT_EQ(readouts::cutoff(1234), "1.2 KHZ");
    EXPECT_EQ(readouts::cutoff(18000), "18.0 KHZ");
}

TEST(DisplayReadouts, EnvelopeAndEcho)
{
    EXPECT_EQ(readouts::envelope(0), "A 3 MS");
    EXPECT_EQ(readouts::envelope(1), "A 3.0 S");
    // Times follow the same rule: just under a second still prints as milliseconds.
    EXPECT_EQ(readouts::time(0.9996), "1000 MS");
    EXPECT_EQ(readouts::time(1.0), "1.0 S");
    EXPECT_EQ(readouts::echo(true, 0), "30 MS");
    EXPECT_EQ(readouts::echo(true, 1), "700 MS");
    EXPECT_EQ(readouts::echo(false, 0.5), "OFF");
}

TEST(DisplayReadouts, PatchValues)
{
    Patch p;
    p.setValue("vcfFreq", 0);
    EXPECT_EQ(readouts::cutoff(readouts::cutoffHz(p)), "35 HZ");
    p.setValue("vcfEnv", 0.4);
    // vcfPol at 1 negates the envelope amount; at 0 it passes through.
    p.setValue("vcfPol", 1);
    EXPECT_DOUBLE_EQ(readouts::filterEnvelopeAmount(p), -0.4);
    p.setValue("vcfPol", 0);
    EXPECT_DOUBLE_EQ(readouts::filterEnvelopeAmount(p), 0.4);
    p.setValue("dlyOn", 1);
    EXPECT_TRUE(readouts::delayOn(p));
    p.setValue("dlyOn", 0);
    EXPECT_FALSE(readouts::delayOn(p));
}

TEST(PanelReadouts, OctaveTempoAndPercent)
{
    // A zero octave shows a plus-minus sign, not a bare 0.
    EXPECT_EQ(readouts::octave(0), "\u00B10");
    EXPECT_EQ(readouts::octave(1), "+1");
    EXPECT_EQ(readouts::octave(-2), "-2");
    EXPECT_EQ(readouts::tempoScale(0.4), "4.0");
    // The setting maps linearly to tempo, 40 + 200 × 0.4 = 120 BPM, while the scale is the setting
    // times ten.
    EXPECT_EQ(readouts::tempoBpm(0.4), "120 BPM");
    EXPECT_EQ(readouts::tempoScale(0), "0.0");
    EXPECT_EQ(readouts::tempoBpm(0), "40 BPM");
    EXPECT_EQ(readouts::tempoScale(1), "10.0");
    EXPECT_EQ(readouts::tempoBpm(1), "240 BPM");
    EXPECT_EQ(readouts::tempoBpm(0.5 / 200.0), "41 BPM"); // 40.5 rounds up
    // 45.6 rounds to a whole 46.
    EXPECT_EQ(readouts::percent(0.456), "46");
    EXPECT_EQ(readouts::percent(1.0), "100");
}
