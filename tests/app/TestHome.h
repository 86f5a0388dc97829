/*
 * Gives each test its own temporary home: the constructor makes a unique folder under Q51_TEST_TMP
 * or the system temp folder, adds a cloud folder inside it, and points Q51_HOME and Q51_CLOUD_DIR
 * at them. The destructor removes the whole tree.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace q51::test
{

// A fresh Q51_HOME (and cloud folder named by Q51_CLOUD_DIR) for each test, under Q51_TEST_TMP.
struct TestHome
{
    std::filesystem::path root;
    std::filesystem::path cloud;

    TestHome()
    {
        const char* tmp = std::getenv("Q51_TEST_TMP");
        const std::filesystem::path base = tmp && *tmp ? tmp : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(base);
        std::string pattern = (base / "home-XXXXXX").string();
        // mkdtemp fills in the XXXXXX inside the buffer itself, so pattern must stay writable.
        root = ::mkdtemp(pattern.data());
        cloud = root / "cloud";
        std::filesystem::create_directories(cloud);
        ::setenv("Q51_HOME", root.c_str(), 1);
        ::setenv("Q51_CLOUD_DIR", cloud.c_str(), 1);
    }
    ~TestHome()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::filesystem::path documents() const { return root / "documents"; }
    std::filesystem::path patches() const { return documents() / "PATCHES"; }
    std::filesystem::path cloudPatches() const { return cloud / "Documents" / "Q-51" / "PATCHES"; }
};

} // namespace q51::test
