// Prints a sound file's peak and RMS and passes when the sound is bounded and audible.
// Usage: q51_wav_level <file.wav> [minimum rms]
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "PluginTestSupport.h"

// Reads every frame of the named file through libsndfile as interleaved floats, measures them with
// the shared level helper, and prints the frame count, peak and RMS. Exit code 2 means a usage or
// open failure, 1 a failed level check, and 0 a pass.
int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: %s <file.wav> [minimum rms]\n", argv[0]);
        return 2;
    }
    SF_INFO info{};
    SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
    if (file == nullptr)
    {
        std::fprintf(stderr, "%s: %s\n", argv[1], sf_strerror(nullptr));
        return 2;
    }
    std::vector<float> samples(std::size_t(info.frames) * std::size_t(info.channels));
    const auto read = sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    // A short read would leave value-initialized zeros at the end of the buffer, so trimming to
    // the frames actually read keeps them out of the RMS.
    samples.resize(std::size_t(read) * std::size_t(info.channels));

    const float minimumRms = argc > 2 ? std::strtof(argv[2], nullptr) : q51::test::audibleRms;
    const auto level = q51::test::levelOf(samples);
    std::printf("%lld frames, peak %.4f, rms %.4f\n", static_cast<long long>(read), level.peak, level.rms);
    return level.finite && level.peak < q51::test::peakBound && level.rms > minimumRms ? 0 : 1;
}
