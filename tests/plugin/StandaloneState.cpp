// Reads and writes what the standalone app keeps between runs, for standalone_keeps_sound.sh.
//   StandaloneState set-current NAME   stores a patch named NAME as the shared current patch
//   StandaloneState shared-current     prints the shared current patch's name
//   StandaloneState saved FILE         prints the name of the patch in the app's saved state
// The suites follow Q51_HOME like the app's. Exit status 1 when there is nothing to print.
#include <cstdio>
#include <string>

#include <juce_data_structures/juce_data_structures.h>

#include "core/LenientDecoding.h"
#include "core/Patch.h"
#include "unit/HostStateCodec.h"
#include "unit/Q51AudioUnit.h"
#include "unit/SharedDefaults.h"

namespace
{

int setCurrent(const std::string& name)
{
    q51::Patch patch;
    patch.name = name;
    patch.setValue("vcfFreq", 0.125);
    const auto json = patch.encode();
    if (!json) return 1;
    auto& shared = q51::sharedDefaults();
    if (!shared.set(q51::sharedKeys::current, q51::SettingsValue(q51::Bytes(json->begin(), json->end()))))
        return 1;
    shared.waitForWrites();
    return 0;
}

int sharedCurrent()
{
    const auto patch = q51::readSharedCurrentPatch();
    if (!patch) return 1;
    std::printf("%s\n", patch->name.c_str());
    return 0;
}

// The standalone wrapper keeps its processor's state as "filterState" in its properties file.
int saved(const std::string& file)
{
    juce::PropertiesFile::Options options;
    juce::PropertiesFile properties(juce::File(file), options);
    juce::MemoryBlock block;
    if (!block.fromBase64Encoding(properties.getValue("filterState")) || block.getSize() == 0) return 1;
    const auto state =
        q51::host::decodeState({static_cast<const std::uint8_t*>(block.getData()), block.getSize()});
    if (!state) return 1;
    const auto entry = state->find(q51::Q51AudioUnit::stateKey);
    if (entry == state->end() || entry->second.bytes() == nullptr) return 1;
    const auto& bytes = *entry->second.bytes();
    const auto patch = q51::decodePatchLeniently(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!patch) return 1;
    std::printf("%s\n", patch->name.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "set-current" && argc == 3) return setCurrent(argv[2]);
    if (command == "shared-current" && argc == 2) return sharedCurrent();
    if (command == "saved" && argc == 3) return saved(argv[2]);
    std::fprintf(stderr, "usage: StandaloneState set-current NAME | shared-current | saved FILE\n");
    return 2;
}
