#pragma once

#include <filesystem>

// Where Q-51 keeps its files. Everything hangs off one home folder: $Q51_HOME when set (tests
// always set it), else $XDG_DATA_HOME/q51, else ~/.local/share/q51. Settings live under
// $XDG_CONFIG_HOME/q51 (or $Q51_HOME/config), the cross-process signals under $XDG_RUNTIME_DIR/q51
// (or $Q51_HOME/run). Nothing here creates a folder; callers create what they write into.
// Thread-safe: reads the environment on each call.
namespace q51::folders
{
std::filesystem::path home();
std::filesystem::path documents(); // the user's own files: patches, patterns
std::filesystem::path group();     // what every instance and the app share: samples
std::filesystem::path config();    // the settings suites
std::filesystem::path runtime();   // per-login signalling files
} // namespace q51::folders
