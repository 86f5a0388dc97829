#pragma once

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace q51::test
{

// Points Q51_HOME at a fresh folder so the plugins never read or write the user's own settings.
inline std::filesystem::path isolateHome()
{
    const char* tmp = std::getenv("Q51_TEST_TMP");
    std::filesystem::path base = tmp != nullptr ? tmp : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(base);
    std::string pattern = (base / "home-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    setenv("Q51_HOME", pattern.c_str(), 1);
    return pattern;
}

struct Level
{
    float peak = 0.0f;
    float rms = 0.0f;
    bool finite = true;
};

inline Level levelOf(const float* samples, std::size_t count)
{
    Level level;
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i)
    {
        const float s = samples[i];
        if (!std::isfinite(s))
        {
            level.finite = false;
            continue;
        }
        level.peak = std::max(level.peak, std::abs(s));
        sum += double(s) * s;
    }
    level.rms = count > 0 ? float(std::sqrt(sum / double(count))) : 0.0f;
    return level;
}

inline Level levelOf(const std::vector<float>& samples)
{
    return levelOf(samples.data(), samples.size());
}

// No sound the instrument makes comes near this; a larger peak means a broken render.
inline constexpr float peakBound = 2.0f;
// Clearly audible: a chord at the default patch lies far above it.
inline constexpr float audibleRms = 1e-3f;

} // namespace q51::test
