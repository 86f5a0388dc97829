#pragma once

#include <optional>
#include <string_view>

#include "core/Patch.h"
#include "platform/SettingsSuite.h"

// The settings every instance and the standalone app share, and the signal that the shared
// current patch changed. Threads: any but the render thread (the suites do file I/O).
namespace q51
{

// The application group the instrument and its app share; it names the shared suite and prefixes
// the patch-changed notification.
inline constexpr std::string_view appGroupIdentifier = "group.q51";
// Posted by whoever stores "q51.current"; every patch mirror observes it.
inline constexpr std::string_view patchChangedNotificationName = "group.q51.q51.patch.changed";

namespace sharedKeys
{
inline constexpr std::string_view current = "q51.current";
inline constexpr std::string_view library = "q51.lib";
inline constexpr std::string_view patterns = "q51.patterns";
inline constexpr std::string_view volume = "q51.volume";
} // namespace sharedKeys

// The group suite, made once per process on first use (the standard suite when the group suite
// can't be opened). Safe under concurrent first use.
SettingsSuite& sharedDefaults();
// This program's standard suite, made once per process on first use.
SettingsSuite& standardDefaults();

// Copies "q51.current", "q51.lib", "q51.patterns" and "q51.volume" from the standard suite into
// the shared one while the shared suite has neither a current patch nor a library.
void migrateDefaultsToAppGroup();
void migrateDefaults(const SettingsSuite& standard, SettingsSuite& shared);

// The shared current patch, decoded leniently over "INIT STRINGS"; none when absent or unreadable.
std::optional<Patch> readSharedCurrentPatch();
std::optional<Patch> readCurrentPatch(const SettingsSuite& suite);

} // namespace q51
