/*
 * Builds each folder path from the environment on every call. Q51_HOME is checked first, then the
 * matching XDG variable, then a fallback under the user's home or the temp folder. A variable that
 * is set but empty counts as unset.
 */
#include "platform/Folders.h"

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace q51::folders
{
namespace
{
std::filesystem::path fromEnv(const char* name)
{
    const char* value = std::getenv(name);
    // Both an unset and an empty variable yield an empty path, which the callers test with
    // empty().
    return value && *value ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path userHome()
{
    auto h = fromEnv("HOME");
    // With HOME unset or empty, the temp folder stands in as the home.
    return h.empty() ? std::filesystem::temp_directory_path() : h;
}

std::filesystem::path q51Home()
{
    return fromEnv("Q51_HOME");
}
} // namespace

std::filesystem::path home()
{
    if (auto h = q51Home(); !h.empty()) return h;
    // XDG_DATA_HOME=/d gives /d/q51.
    if (auto xdg = fromEnv("XDG_DATA_HOME"); !xdg.empty()) return xdg / "q51";
    return userHome() / ".local" / "share" / "q51";
}

std::filesystem::path documents()
{
    return home() / "documents";
}

std::filesystem::path group()
{
    return home() / "group";
}

std::filesystem::path config()
{
    if (auto h = q51Home(); !h.empty()) return h / "config";
    if (auto xdg = fromEnv("XDG_CONFIG_HOME"); !xdg.empty()) return xdg / "q51";
    return userHome() / ".config" / "q51";
}

std::filesystem::path runtime()
{
    if (auto h = q51Home(); !h.empty()) return h / "run";
    if (auto xdg = fromEnv("XDG_RUNTIME_DIR"); !xdg.empty()) return xdg / "q51";
    // The uid keeps users apart in the shared temp folder: uid 1000 gives <temp>/q51-1000.
    return std::filesystem::temp_directory_path() / ("q51-" + std::to_string(::getuid()));
}
} // namespace q51::folders
