/*
 * Picks the settings suite shared by the app and its units, copies old standard settings into it
 * once, and decodes the current patch stored there.
 */
#include "unit/SharedDefaults.h"

#include <memory>
#include <string>

#include "core/LenientDecoding.h"

namespace q51
{

SettingsSuite& standardDefaults()
{
    static const std::unique_ptr<SettingsSuite> suite = SettingsSuite::openStandard();
    return *suite;
}

SettingsSuite& sharedDefaults()
{
    // The suite is chosen once, on the first call: the group suite when it opens and is available,
    // else the standard one. The static keeps the group suite alive for the whole process.
    static SettingsSuite* const suite = []
    {
        static std::unique_ptr<SettingsSuite> group = SettingsSuite::openGroup();
        if (group && group->isAvailable()) return group.get();
        return &standardDefaults();
    }();
    return *suite;
}

void migrateDefaultsToAppGroup()
{
    SettingsSuite& shared = sharedDefaults();
    SettingsSuite& standard = standardDefaults();
    if (&shared == &standard) return;
    migrateDefaults(standard, shared);
}

void migrateDefaults(const SettingsSuite& standard, SettingsSuite& shared)
{
    // If either key is already present, the shared suite is in use, so nothing in it is
    // overwritten.
    if (shared.data(sharedKeys::current) || shared.data(sharedKeys::library)) return;
    for (auto key : {sharedKeys::current, sharedKeys::library, sharedKeys::patterns})
        if (auto bytes = standard.data(key)) shared.set(key, SettingsValue(std::move(*bytes)));
    // A volume that does not read as a number is not copied: the shared suite keeps no value, and
    // the panel its default, rather than a silent 0.
    if (const auto volume = standard.number(sharedKeys::volume)) shared.set(sharedKeys::volume, *volume);
}

std::optional<Patch> readSharedCurrentPatch()
{
    return readCurrentPatch(sharedDefaults());
}

std::optional<Patch> readCurrentPatch(const SettingsSuite& suite)
{
    const auto bytes = suite.data(sharedKeys::current);
    // Returns none when nothing is stored or when the bytes don't decode.
    if (!bytes) return std::nullopt;
    return decodePatchLeniently(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

} // namespace q51
