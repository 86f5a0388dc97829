#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace q51::bench
{

// A scratch home of its own, never the user's folders: a fresh `<prefix><pid>` folder in the
// temporary directory, named in Q51_HOME; removed again when this ends.
struct ScratchHome
{
    explicit ScratchHome(const std::string& prefix)
        : dir(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ::setenv("Q51_HOME", dir.c_str(), 1);
    }
    ~ScratchHome()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;

    std::filesystem::path dir;
};

} // namespace q51::bench
