/*
 * Tests the render tool's WAV writer. The first test checks that containerFor switches from WAV to
 * RF64 once a take's data would pass wavDataLimit. The second checks that both containers read
 * back through libsndfile with their frame count, channels and samples. The third checks that
 * committing a file never calls umask, so the finished file's mode comes from the process mask
 * alone. A process-wide umask override counts every call for that last test.
 */
#include "tools/WavFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include <sndfile.h>

namespace fs = std::filesystem;

// Every umask call of this program goes through here, counted: the mask is the whole process's,
// so a writer that flips it even for a moment changes the files its other threads make.
namespace
{
// Atomic because any thread may call umask; the umask test zeroes it only after setting its own
// mask.
std::atomic<int> umaskCalls{0};
}

extern "C" mode_t umask(mode_t mask) noexcept
{
    ++umaskCalls;
    // Forwards to the kernel call directly, so the mask still changes while the call is counted.
    return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace q51::render
{
namespace
{

TEST(WavFileWriter, RendersPastWhatAWavCanHoldGoToRf64)
{
    // Frames whose data just fills the WAV limit, per sample format.
    const auto lastWavFrames = [](SampleFormat f)
    { return static_cast<std::int64_t>(wavDataLimit / (2 * bytesPerSample(f))); };
    const struct
    {
        std::int64_t frames;
        SampleFormat format;
        Container expected;
    } cases[] = {
        {48000 * 4, SampleFormat::float32, Container::wav},
        {160000LL * 3600, SampleFormat::float32, Container::rf64}, // 4.6 GB of float
        {160000LL * 3600, SampleFormat::pcm24, Container::wav},    // 3.5 GB
        {160000LL * 3600, SampleFormat::pcm16, Container::wav},
        {384000LL * 3600, SampleFormat::pcm16, Container::rf64},
        {lastWavFrames(SampleFormat::float32), SampleFormat::float32, Container::wav},
        {lastWavFrames(SampleFormat::float32) + 1, SampleFormat::float32, Container::rf64},
        {lastWavFrames(SampleFormat::pcm24) + 1, SampleFormat::pcm24, Container::rf64},
    };
    for (const auto& c : cases)
    {
        // Puts the frame count in any failure message.
        SCOPED_TRACE(c.frames);
        EXPECT_EQ(containerFor(c.frames, c.format), c.expected);
    }
    // The limit leaves room for the header chunks within the RIFF size's 32 bits.
    EXPECT_LT(wavDataLimit + 1024, 0xFFFFFFFFull);
}

TEST(WavFileWriter, AnRf64FileReadsBackWithItsFrames)
{
    const char* tmp = std::getenv("Q51_TEST_TMP");
    // Q51_TEST_TMP, when set, overrides the build's temporary folder.
    const fs::path dir = fs::path(tmp ? tmp : Q51_TOOLS_TEST_TMP) / "wav-writer";
    fs::create_directories(dir);
    for (const auto container : {Container::wav, Container::rf64})
    {
        const auto path = dir / (container == Container::rf64 ? "long.wav" : "short.wav");
        std::string error;
        auto writer = WavFileWriter::create(path, 48000, SampleFormat::float32, container, error);
        ASSERT_NE(writer, nullptr) << error;
        std::vector<float> frames(2 * 1000);
        // A ramp repeating every 100 samples; float32 data stores each sample unchanged, so the
        // read-back can be compared exactly.
        for (std::size_t i = 0; i < frames.size(); ++i)
            frames[i] = static_cast<float>(i % 100) / 100.0f;
        ASSERT_TRUE(writer->write(frames.data(), 1000));
        ASSERT_TRUE(writer->commit(error)) << error;

        SF_INFO info = {};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        // TYPEMASK keeps only the container part of the format, dropping the sample encoding.
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK,
                  container == Container::rf64 ? SF_FORMAT_RF64 : SF_FORMAT_WAV);
        EXPECT_EQ(info.frames, 1000);
        EXPECT_EQ(info.channels, 2);
        std::vector<float> back(frames.size());
        EXPECT_EQ(sf_readf_float(file, back.data(), 1000), 1000);
        EXPECT_EQ(back, frames);
        sf_close(file);
    }
    fs::remove_all(dir);
}

TEST(WavFileWriter, AFinishedFileTakesTheUmaskWithoutTheWriterTouchingIt)
{
    const char* tmp = std::getenv("Q51_TEST_TMP");
    const fs::path dir = fs::path(tmp ? tmp : Q51_TOOLS_TEST_TMP) / "wav-umask";
    fs::create_directories(dir);
    const auto path = dir / "take.wav";
    // Mask 027 turns a file created as 0666 into 0640; the old mask is kept to restore afterwards.
    const mode_t before = ::umask(027);
    umaskCalls = 0;
    std::string error;
    auto writer = WavFileWriter::create(path, 48000, SampleFormat::pcm16, Container::wav, error);
    ASSERT_NE(writer, nullptr) << error;
    std::vector<float> frames(2 * 64, 0.25f);
    ASSERT_TRUE(writer->write(frames.data(), 64));
    const bool committed = writer->commit(error);
    // Read before restoring the mask, since that restore is itself a counted call.
    const int calls = umaskCalls.load();
    ::umask(before);
    ASSERT_TRUE(committed) << error;
    EXPECT_EQ(calls, 0);
    struct stat info
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // 0666 with 027 cleared gives 0640.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    fs::remove_all(dir);
}

} // namespace
} // namespace q51::render
