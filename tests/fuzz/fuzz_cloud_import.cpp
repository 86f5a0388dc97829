// Puts arbitrary bytes into the cloud folder as preset files and imports them into the library
// the way the controller does at start: the folder's scan, then the merge, which files each new
// patch as a local preset file. Checks that the library keeps one patch per name and none under a
// factory name, and that a patch's name never files it outside the local patch folder.
// The input is split at NUL bytes into up to four files.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/CloudFiles.h"
#include "app/ManualMainThread.h"
#include "app/PresetFiles.h"
#include "app/SynthController.h"
#include "core/FactoryPatches.h"
#include "dsp/SynthEngine.h"
#include "platform/SettingsSuite.h"
#include "platform/WorkerPool.h"

namespace
{
using namespace q51;
namespace fs = std::filesystem;

void require(bool condition)
{
    if (!condition) std::abort();
}

struct Rig;
Rig& rig();

// A scratch home for the suites, the local patch folder and the cloud container, made once.
struct Rig
{
    fs::path home;
    fs::path container;
    ManualMainThread main;
    std::unique_ptr<WorkerPool> workers;
    std::unique_ptr<SettingsSuite> shared;
    std::unique_ptr<SettingsSuite> standard;
    std::unique_ptr<SynthController> controller;

    Rig()
    {
        std::string dir = (fs::temp_directory_path() / "q51-fuzz-cloud-XXXXXX").string();
        require(::mkdtemp(dir.data()) != nullptr);
        home = dir;
        ::setenv("Q51_HOME", dir.c_str(), 1);
        std::atexit(
            []
            {
                std::error_code ec;
                fs::remove_all(rig().home, ec);
            });
        container = home / "cloud";
        fs::create_directories(container);
        workers = std::make_unique<WorkerPool>(1);
        shared = SettingsSuite::openGroup();
        standard = SettingsSuite::openStandard();
        controller = std::make_unique<SynthController>(
            std::make_shared<SynthEngine>(), false, ControllerServices{main, *workers, *shared, *standard});
    }
};

Rig& rig()
{
    static Rig& r = *new Rig(); // lives for the whole run
    return r;
}

bool isFactoryName(const std::string& name)
{
    for (const auto& p : factoryPatches().patches)
        if (p.name == name) return true;
    return false;
}

bool filesInside(const fs::path& folder, const std::string& name)
{
    const fs::path file = presets::presetFile(folder, name);
    const auto leaf = file.filename();
    return file.parent_path() == folder && !leaf.empty() && leaf != "." && leaf != "..";
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Rig& r = rig();
    const auto patchFolder = cloud::patchFolder(*cloud::iCloudDocumentsURL(r.container));
    fs::create_directories(patchFolder);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::vector<fs::path> written;
    std::size_t start = 0;
    for (int i = 0; i < 4 && start <= input.size(); ++i)
    {
        const std::size_t end = std::min(input.find('\0', start), input.size());
        const fs::path file = patchFolder / ("Q-51 FUZZ " + std::to_string(i) + " PATCH.q51patch");
        std::ofstream(file, std::ios::binary).write(input.data() + start, std::streamsize(end - start));
        written.push_back(file);
        start = end + 1;
    }

    const auto found = cloud::scanICloudFolder(r.container);
    const auto before = r.controller->userLibrary().size();
    r.controller->mergeImportedPatches(found);
    const auto& library = r.controller->userLibrary();

    std::set<std::string> names;
    const fs::path local = presets::patchesFolderURL();
    for (const auto& p : library)
    {
        require(names.insert(p.name).second);
        require(!isFactoryName(p.name));
        require(filesInside(local, p.name));
    }

    // Back to an empty library and folders for the next input.
    std::vector<std::string> added;
    for (std::size_t i = before; i < library.size(); ++i)
        added.push_back(library[i].name);
    for (const auto& name : added)
        r.controller->deletePatch(name);
    require(r.controller->userLibrary().size() == before);
    for (const auto& file : written)
        fs::remove(file);
    r.main.runPending();
    return 0;
}
