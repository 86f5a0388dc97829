// q51-gallery OUTDIR [FILTER]: paints every registered page (or those whose name contains FILTER)
// into OUTDIR/<name>.png with the software renderer. Needs no display; works in a scratch home so
// that it never touches the user's patches or settings.
#include <cstdlib>
#include <iostream>
#include <unistd.h>

#include "Gallery.h"
#include "dsp/SynthEngine.h"
#include "platform/SettingsSuite.h"
#include "platform/WorkerPool.h"
#include "ui/support/JuceMainThread.h"

namespace
{

using namespace q51;
using namespace q51::gallery;

bool paintPage(const GalleryPage& page, const juce::File& folder)
{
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
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    const auto image = component->createComponentSnapshot(component->getLocalBounds(), true, page.scale);

    const auto file = folder.getChildFile(juce::String(page.name) + ".png");
    file.deleteFile();
    juce::FileOutputStream out(file);
    const bool written = out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
    component.reset();
    controller.reset();
    workers.drain();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    std::cout << (written ? "wrote " : "could not write ") << file.getFullPathName() << "\n";
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: q51-gallery OUTDIR [FILTER]\n";
        return 2;
    }
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    const std::string filter = argc > 2 ? argv[2] : "";
    if (!folder.createDirectory())
    {
        std::cerr << "q51-gallery: cannot create " << argv[1] << "\n";
        return 1;
    }

    std::string home = (std::filesystem::temp_directory_path() / "q51-gallery-XXXXXX").string();
    if (::mkdtemp(home.data()) == nullptr)
    {
        std::cerr << "q51-gallery: cannot make a scratch home\n";
        return 1;
    }
    ::setenv("Q51_HOME", home.c_str(), 1);
    ::unsetenv("Q51_CLOUD_DIR");

    int failures = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        for (const auto& page : galleryPages())
            if (filter.empty() || page.name.find(filter) != std::string::npos)
                failures += paintPage(page, folder) ? 0 : 1;
    }
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return failures == 0 ? 0 : 1;
}
