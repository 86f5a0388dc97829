#include "ui/shell/PatternFileImport.h"

#include <filesystem>

#include "app/FileIO.h"
#include "app/LayPattern.h"
#include "app/SynthController.h"
#include "core/StandardMidiFile.h"
#include "ui/overlays/PanelNotice.h"

namespace q51
{

PatternFileImport::PatternFileImport(SynthController& synth, PanelNotice& notice)
    : synth_(synth), notice_(notice)
{
}

PatternFileImport::~PatternFileImport() = default;

bool PatternFileImport::isPatternFile(const juce::File& file)
{
    return file.hasFileExtension("mid;midi;smf");
}

void PatternFileImport::importFile(const juce::File& file)
{
    const std::filesystem::path path = file.getFullPathName().toStdString();
    std::error_code error;
    const auto size =
        std::filesystem::is_regular_file(path, error) ? std::filesystem::file_size(path, error) : 0;
    if (!error && size > smf::maxFileBytes)
    {
        notice_.show("THAT FILE IS TOO LARGE");
        return;
    }
    // Regular files only, opened without blocking: a FIFO or a device under the name would hold
    // the message thread until something wrote to it.
    const auto bytes = readWholeFile(path, smf::maxFileBytes);
    const auto show = [this](std::string_view text)
    { notice_.show(juce::String::fromUTF8(text.data(), static_cast<int>(text.size()))); };
    if (!bytes)
    {
        show(couldNotRead);
        return;
    }
    const auto laying =
        layPattern(synth_, std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), 0);
    switch (laying.outcome)
    {
    case PatternLaying::Outcome::laid:
        notice_.show(placedIn(juce::String(*laying.slotName())));
        break;
    case PatternLaying::Outcome::notAPattern:
        show(notAMidiFile);
        break;
    case PatternLaying::Outcome::slotsFull:
        show(allSlotsFull);
        break;
    case PatternLaying::Outcome::noNotes:
        show(noNotes);
        break;
    }
}

void PatternFileImport::chooseAndImport()
{
    auto folder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    if (!folder.isDirectory()) folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    chooser_ = std::make_unique<juce::FileChooser>("Import a pattern (Standard MIDI File)", folder,
                                                   "*.mid;*.midi;*.smf");
    // A chooser that goes never calls back, and it goes with this import.
    chooser_->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this](const juce::FileChooser& chooser)
                          {
                              const auto file = chooser.getResult();
                              if (file != juce::File()) importFile(file);
                          });
}

} // namespace q51
