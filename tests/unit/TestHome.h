#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

// Points Q51_HOME at a fresh folder before any test runs, so no test touches the user's files
// and the process-wide settings suites open there. A child process started by a test inherits its
// parent's folder through Q51_TEST_CHILD_HOME.
namespace q51::test
{
inline const std::filesystem::path& testHome()
{
    static const std::filesystem::path home = []
    {
        if (const char* inherited = std::getenv("Q51_TEST_CHILD_HOME"))
        {
            ::setenv("Q51_HOME", inherited, 1);
            return std::filesystem::path(inherited);
        }
        const char* tmp = std::getenv("Q51_TEST_TMP");
        std::filesystem::path base =
            tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(base);
        std::string pattern = (base / "unit-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        ::setenv("Q51_HOME", pattern.c_str(), 1);
        return std::filesystem::path(pattern);
    }();
    return home;
}

namespace
{
[[maybe_unused]] const bool testHomeReady = !testHome().empty();
}
} // namespace q51::test
