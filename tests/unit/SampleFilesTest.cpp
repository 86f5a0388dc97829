/*
 * Tests the sample loader: files are found by name in the Samples folder inside the group folder
 * under Q51_HOME, averaged down to one channel and returned with their sample rate, or as a voice
 * that also carries the name. Each test gets a fresh home named after the test, under Q51_TEST_TMP
 * or the system temp folder, and removes it afterwards. Cases cover several encodings and channel
 * counts, non-finite samples, a four-minute cap, truncated and unreadable files, and names that
 * must not reach outside the folder.
 */
#include "unit/SampleFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <sndfile.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace
{
class SampleFiles : public ::testing::Test
{
protected:
    fs::path home;
    fs::path samples;

    void SetUp() override
    {
        const char* tmp = std::getenv("Q51_TEST_TMP");
        const fs::path base = tmp ? fs::path(tmp) : fs::temp_directory_path();
        home = base / ("sample-files-" +
                       std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removing first clears leftovers of an earlier run of the same test.
        fs::remove_all(home);
        fs::create_directories(home);
        ::setenv("Q51_HOME", home.c_str(), 1);
        // The loader looks under home/group/Samples, so Q51_HOME must be set before any lookup.
        samples = home / "group" / "Samples";
        fs::create_directories(samples);
    }

    void TearDown() override { fs::remove_all(home); }

    // Writes interleaved frames with libsndfile; `format` is a full SF_FORMAT_* value.
    static void writeFile(const fs::path& path, int channels, int rate, int format,
                          const std::vector<float>& data)
    {
        SF_INFO info = {};
        info.channels = channels;
        info.samplerate = rate;
        info.format = format;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        // Frames are whole interleaved groups: 6 floats over 2 channels make 3 frames.
        const auto frames = static_cast<sf_count_t>(data.size()) / channels;
        EXPECT_EQ(sf_writef_float(f, data.data(), frames), frames);
        sf_close(f);
    }

    static void writeBytes(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }
};

std::vector<float> ramp(int frames, int channels)
{
    // Each channel is a sine at its own frequency, shifted by -0.05 per channel, so channels
    // differ and a wrong average shows; index i * channels + c holds frame i of channel c.
    std::vector<float> d(static_cast<size_t>(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            d[static_cast<size_t>(i * channels + c)] =
                0.9f * std::sin(0.01f * static_cast<float>(i) * static_cast<float>(c + 1)) - 0.05f * c;
    return d;
}
} // namespace

TEST_F(SampleFiles, FolderIsSamplesInTheGroupFolder)
{
    EXPECT_EQ(q51::samplesFolderURL(), home / "group" / "Samples");
}

TEST_F(SampleFiles, ChannelsAreAveragedInEveryEncoding)
{
    struct Case
    {
        const char* name;
        int channels;
        int rate;
        int format;
        float tolerance;
    };
    // Tolerances follow resolution: about 1e-4 for 16 bits, 1e-6 for 24-bit and float, and 1/64
    // for unsigned 8-bit, the coarsest step.
    const Case cases[] = {
        {"mono16", 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0e-4f},
        {"stereo16", 2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1.0e-4f},
        {"three24", 3, 22050, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1.0e-6f},
        {"quadFloat", 4, 96000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1.0e-6f},
        {"stereo8", 2, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1.0f / 64},
        {"monoAiff", 1, 32000, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1.0e-4f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int frames = 1500;
        const auto data = ramp(frames, c.channels);
        // Every case, the AIFF one too, is saved under a .wav name, so that case is loaded by its
        // content, not its extension.
        const auto path = samples / (std::string(c.name) + ".wav");
        writeFile(path, c.channels, c.rate, c.format, data);

        const auto loaded = q51::loadSampleFile(path);
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->sampleRate, c.rate);
        ASSERT_EQ(loaded->frames.size(), static_cast<size_t>(frames));
        // Every 37th frame is compared with the mean of its channels; for stereo, frame 37 against
        // (d[74] + d[75]) / 2.
        for (int i = 0; i < frames; i += 37)
        {
            float sum = 0;
            for (int ch = 0; ch < c.channels; ++ch)
                sum += data[static_cast<size_t>(i * c.channels + ch)];
            EXPECT_NEAR(loaded->frames[static_cast<size_t>(i)], sum / static_cast<float>(c.channels),
                        c.tolerance)
                << "frame " << i;
        }
    }
}

TEST_F(SampleFiles, OppositeStereoChannelsCancel)
{
    std::vector<float> data;
    for (int i = 0; i < 100; ++i)
    {
        data.push_back(1.0f);
        data.push_back(-1.0f);
    }
    writeFile(samples / "cancel.wav", 2, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT, data);
    const auto loaded = q51::loadSampleFile(samples / "cancel.wav");
    ASSERT_TRUE(loaded.has_value());
    // 1 and -1 average to exactly 0 in each of the 100 frames.
    EXPECT_EQ(loaded->frames, std::vector<float>(100, 0.0f));
}

TEST_F(SampleFiles, NonFiniteFloatSamplesLoadAsSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    writeFile(samples / "bad.wav", 1, 44100, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {0.5f, nan, inf, -inf, -0.25f});
    const auto loaded = q51::loadSampleFile(samples / "bad.wav");
    ASSERT_TRUE(loaded.has_value());
    // NaN and both infinities become 0; the finite samples pass through unchanged.
    EXPECT_EQ(loaded->frames, (std::vector<float>{0.5f, 0.0f, 0.0f, 0.0f, -0.25f}));
}

TEST_F(SampleFiles, LongFilesAreCutAtFourMinutes)
{
    // 300 s at 44.1 kHz: only the first 240 s (10,584,000 frames) are read.
    const int rate = 44100;
    std::vector<float> second(static_cast<size_t>(rate), 0.0f);
    SF_INFO info = {};
    info.channels = 1;
    info.samplerate = rate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    const auto path = samples / "long.wav";
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    for (int s = 0; s < 300; ++s)
    {
        // The first 240 s hold 0.5 and the last 60 s -0.5, so the last loaded frame shows where
        // the cut fell.
        std::fill(second.begin(), second.end(), s < 240 ? 0.5f : -0.5f);
        sf_writef_float(f, second.data(), rate);
    }
    sf_close(f);

    const auto loaded = q51::loadSampleFile(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->sampleRate, 44100.0);
    // 240 s times 44,100 frames per second.
    ASSERT_EQ(loaded->frames.size(), 10'584'000u);
    EXPECT_NEAR(loaded->frames.back(), 0.5f, 1.0e-4f);
}

TEST_F(SampleFiles, BrokenOrMissingFilesGiveNoSample)
{
    // A valid header whose data is cut short keeps what is there.
    writeFile(samples / "whole.wav", 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, ramp(1000, 1));
    std::ifstream in(samples / "whole.wav", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    // 1000 mono 16-bit frames take 2000 data bytes; dropping the last 1000 leaves 500 whole
    // frames.
    writeBytes(samples / "truncated.wav", whole.substr(0, whole.size() - 1000));
    const auto truncated = q51::loadSampleFile(samples / "truncated.wav");
    ASSERT_TRUE(truncated.has_value());
    EXPECT_EQ(truncated->frames.size(), 500u);

    // A valid file with no frames gives no sample, like the empty, garbage and header-only ones.
    writeFile(samples / "noframes.wav", 2, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, {});
    writeBytes(samples / "empty.wav", "");
    writeBytes(samples / "garbage.wav",
               "RIFF\x10\x00\x00\x00WAVEfmt \xff\xff\xff\xff junk that is no audio at all");
    writeBytes(samples / "header.wav", whole.substr(0, 30));
    std::string zeroRate = whole;
    zeroRate.replace(24, 4, std::string(4, '\0')); // the fmt chunk's sample rate
    writeBytes(samples / "zerorate.wav", zeroRate);
    // A directory and a FIFO bear the .wav name without being regular files; the FIFO case would
    // hang the test if the loader blocked on it.
    fs::create_directories(samples / "folder.wav");
    ASSERT_EQ(::mkfifo((samples / "fifo.wav").c_str(), 0600), 0);

    for (const char* name :
         {"noframes", "empty", "garbage", "header", "zerorate", "folder", "fifo", "missing"})
    {
        // Each case must fail both by path and through the voice loader by name; missing has no
        // file at all.
        EXPECT_FALSE(q51::loadSampleFile(samples / (std::string(name) + ".wav")).has_value()) << name;
        EXPECT_EQ(q51::loadSampleVoice(std::string(name)), nullptr) << name;
    }
}

TEST_F(SampleFiles, SampleVoiceCarriesFramesRateAndName)
{
    writeFile(samples / "Kick 01.wav", 2, 22050, SF_FORMAT_WAV | SF_FORMAT_FLOAT, {0.5f, 0.25f, -1.0f, 0.0f});
    const auto voice = q51::loadSampleVoice(std::string("Kick 01"));
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->name, "Kick 01");
    EXPECT_EQ(voice->sampleRate, 22050.0);
    // Stereo frames (0.5, 0.25) and (-1, 0) average to 0.375 and -0.5.
    EXPECT_EQ(voice->frames, (std::vector<float>{0.375f, -0.5f}));
    // No name gives no voice.
    EXPECT_EQ(q51::loadSampleVoice(std::nullopt), nullptr);
}

TEST_F(SampleFiles, NamesNeverReachOutsideTheSamplesFolder)
{
    // Files that a path-like name would reach.
    writeFile(home / "group" / "secret.wav", 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, ramp(100, 1));
    writeFile(home / "group" / "Samples.wav", 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, ramp(100, 1));
    fs::create_directories(samples / "sub");
    writeFile(samples / "sub" / "inner.wav", 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, ramp(100, 1));
    const std::string outside = (home / "outside").string();
    writeFile(outside + ".wav", 1, 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16, ramp(100, 1));

    // The length-taking string constructors keep the NUL characters a plain literal would cut off,
    // so a name like ok followed by a NUL and ../secret is tested whole.
    const std::string unsafe[] = {"",
                                  ".",
                                  "..",
                                  "../secret",
                                  "sub/inner",
                                  outside,
                                  "..\\secret",
                                  "sub\\inner",
                                  std::string("ok\0/../secret", 13),
                                  std::string("\0", 1)};
    for (const auto& name : unsafe)
    {
        EXPECT_FALSE(q51::sampleFileURL(name).has_value()) << name;
        EXPECT_EQ(q51::loadSampleVoice(name), nullptr) << name;
    }

    // Dots inside a name are just characters of a file in the folder.
    EXPECT_EQ(q51::sampleFileURL("...").value(), samples / "....wav");
    EXPECT_EQ(q51::sampleFileURL("take.2").value(), samples / "take.2.wav");
}
