// Reads and writes what the standalone app keeps between runs, for its end-to-end tests.
//   StandaloneState set-current NAME          stores a patch named NAME as the shared current patch
//   StandaloneState shared-current            prints the shared current patch's name
//   StandaloneState shared-pattern            prints the shared current patch's steps ("-" a rest)
//   StandaloneState shared-library            prints the name of each patch in the user library
//   StandaloneState shared-value KEY          prints the shared current patch's value of a parameter
//   StandaloneState saved FILE                prints the name of the patch in the app's saved state
//   StandaloneState state-file FILE           prints the name of the patch in a state file (as
//                                             Options > Save current state writes it)
//   StandaloneState write-state FILE NAME     writes a state file (as Options > Save current state
//                                             does) holding a patch named NAME
//   StandaloneState last-state SETTINGS FILE  makes FILE the state file the app's chooser offers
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

int sharedPattern()
{
    const auto patch = q51::readSharedCurrentPatch();
    if (!patch || !patch->pattern) return 1;
    std::string line;
    for (const auto step : *patch->pattern)
        line += (line.empty() ? "" : " ") + (step < 0 ? std::string("-") : std::to_string(step));
    std::printf("%s\n", line.c_str());
    return 0;
}

int sharedValue(const std::string& key)
{
    const auto patch = q51::readSharedCurrentPatch();
    if (!patch) return 1;
    std::printf("%.4f\n", patch->value(key));
    return 0;
}

int sharedLibrary()
{
    const auto bytes = q51::sharedDefaults().data(q51::sharedKeys::library);
    if (!bytes) return 1;
    const auto patches =
        q51::decodePatchList(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!patches) return 1;
    for (const auto& patch : *patches)
        std::printf("%s\n", patch.name.c_str());
    return 0;
}

int printStatePatch(const juce::MemoryBlock& block);

// The standalone wrapper keeps its processor's state as "filterState" in its properties file.
int saved(const std::string& file)
{
    juce::PropertiesFile::Options options;
    juce::PropertiesFile properties(juce::File(file), options);
    juce::MemoryBlock block;
    if (!block.fromBase64Encoding(properties.getValue("filterState")) || block.getSize() == 0) return 1;
    return printStatePatch(block);
}

int stateFile(const std::string& file)
{
    juce::MemoryBlock block;
    if (!juce::File(file).loadFileAsData(block) || block.getSize() == 0) return 1;
    return printStatePatch(block);
}

int printStatePatch(const juce::MemoryBlock& block)
{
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

int writeState(const std::string& file, const std::string& name)
{
    q51::Patch patch;
    patch.name = name;
    patch.setValue("vcfFreq", 0.55);
    const auto json = patch.encode();
    if (!json) return 1;
    const auto bytes = q51::host::encodeState(
        {{std::string(q51::Q51AudioUnit::stateKey), q51::host::Bytes(json->begin(), json->end())}});
    return juce::File(file).replaceWithData(bytes.data(), bytes.size()) ? 0 : 1;
}

// The standalone wrapper's choosers open on the file kept as "lastStateFile".
int lastState(const std::string& settings, const std::string& file)
{
    juce::PropertiesFile::Options options;
    juce::PropertiesFile properties(juce::File(settings), options);
    properties.setValue("lastStateFile", juce::String(file));
    return properties.saveIfNeeded() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "set-current" && argc == 3) return setCurrent(argv[2]);
    if (command == "shared-current" && argc == 2) return sharedCurrent();
    if (command == "shared-pattern" && argc == 2) return sharedPattern();
    if (command == "shared-library" && argc == 2) return sharedLibrary();
    if (command == "shared-value" && argc == 3) return sharedValue(argv[2]);
    if (command == "saved" && argc == 3) return saved(argv[2]);
    if (command == "state-file" && argc == 3) return stateFile(argv[2]);
    if (command == "write-state" && argc == 4) return writeState(argv[2], argv[3]);
    if (command == "last-state" && argc == 4) return lastState(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: StandaloneState set-current NAME | shared-current | shared-pattern | "
                 "shared-library | shared-value KEY | saved FILE | state-file FILE | write-state FILE NAME | "
                 "last-state SETTINGS FILE\n");
    return 2;
}
