// q51-gallery OUTDIR [FILTER]: paints every registered page (or those whose name contains FILTER)
// into OUTDIR/<name>.png with the software renderer. Needs no display; each page starts in a
// scratch home of its own, so that it never touches the user's patches or settings and no page's
// picture depends on what the pages before it saved.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

#include "Gallery.h"
#include "dsp/SynthEngine.h"
#include "platform/SettingsSuite.h"
#include "platform/WorkerPool.h"
#include "ui/support/JuceMainThread.h"
#include "ui/support/MessageLoopRun.h"

namespace
{

using namespace q51;
using namespace q51::gallery;

// Printed to standard output for --help and to standard error for usage mistakes.
constexpr const char* usage =
    "usage: q51-gallery OUTDIR [FILTER]\n"
    "  Paints every page (or those whose name contains FILTER) into OUTDIR/<name>.png.\n";

// A fresh, empty home for one page; removed again when it goes.
class ScratchHome
{
public:
    ScratchHome()
    {
        std::string path = (std::filesystem::temp_directory_path() / "q51-gallery-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the buffer in place; on failure path_ stays
        // empty, so made() is false and the destructor removes nothing.
        if (::mkdtemp(path.data()) == nullptr) return;
        path_ = path;
        ::setenv("Q51_HOME", path_.c_str(), 1);
    }
    ~ScratchHome()
    {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    ScratchHome(const ScratchHome&) = delete;
    ScratchHome& operator=(const ScratchHome&) = delete;
    bool made() const { return !path_.empty(); }

private:
    std::string path_;
};

bool paintPage(const GalleryPage& page, const juce::File& folder)
{
    const ScratchHome home;
    if (!home.made())
    {
        std::cerr << "q51-gallery: cannot make a scratch home\n";
        return false;
    }
    JuceMainThread main;
    WorkerPool workers{1};
    auto shared = SettingsSuite::openGroup();
    auto standard = SettingsSuite::openStandard();
    auto engine = std::make_shared<SynthEngine>();
    auto controller = std::make_unique<SynthController>(
        engine, true, ControllerServices{main, workers, *shared, *standard});
    GalleryContext context{*controller, *engine};

    auto component = page.make(context);
    component->setSize(page.width, page.height);
    // Runs the message loop first so that queued asynchronous work, such as timers and posted
    // updates, has run before the snapshot is taken.
    runMessageLoopFor(30);
    const auto image = component->createComponentSnapshot(component->getLocalBounds(), true, page.scale);

    const auto file = folder.getChildFile(juce::String(page.name) + ".png");
    // juce::FileOutputStream appends to an existing file, so an older picture is deleted first.
    file.deleteFile();
    juce::FileOutputStream out(file);
    const bool written = out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
    // The component goes before the controller it was built over; workers are then drained and the
    // loop run again so queued work ends while the home still exists.
    component.reset();
    controller.reset();
    workers.drain();
    runMessageLoopFor(5);
    std::cout << (written ? "wrote " : "could not write ") << file.getFullPathName() << "\n";
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << usage;
        return 2;
    }
    const std::string first = argv[1];
    if (first == "--help" || first == "-h")
    {
        std::cout << usage;
        return 0;
    }
    // Any other argument that begins with a dash is refused, which is why OUTDIR cannot begin with
    // one.
    if (first.starts_with("-"))
    {
        std::cerr << "q51-gallery: unknown option " << first << "\n" << usage;
        return 2;
    }
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const std::string filter = argc > 2 ? argv[2] : "";
    if (!folder.createDirectory())
    {
        std::cerr << "q51-gallery: cannot create " << argv[1] << "\n";
        return 1;
    }

    ::unsetenv("Q51_CLOUD_DIR");

    // Every page is still tried after a failure; the exit code is 1 if any page failed.
    int failures = 0;
    {
        // Scoped in a block so that JUCE shuts down before main returns.
        const juce::ScopedJuceInitialiser_GUI juce;
        for (const auto& page : galleryPages())
            if (filter.empty() || page.name.find(filter) != std::string::npos)
                failures += paintPage(page, folder) ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
