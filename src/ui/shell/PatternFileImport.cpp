/*
 * Imports a MIDI file into a pattern slot and reports the result in the panel notice. importFile
 * checks the size, reads the bytes under a cap and hands them to layPattern. It then maps each
 * outcome to one notice. chooseAndImport only finds a file and passes it on. Its chooser is kept
 * as a member, so the asynchronous request lasts as long as this object.
 */
#include "ui/shell/PatternFileImport.h"

#include <filesystem>

#include "app/FileIO.h"
#include "app/LayPattern.h"
#include "app/Notices.h"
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
    // JUCE's hasFileExtension takes a semicolon-separated list and matches any one of them.
    return file.hasFileExtension("mid;midi;smf");
}

void PatternFileImport::importFile(const juce::File& file)
{
    // Formats a row of the notice table, filling in at most one value, and shows it as UTF-8 text.
    const auto show = [this](Notice notice, std::string_view value = {})
    {
        const auto text = noticeText(notice, {value});
        notice_.show(juce::String::fromUTF8(text.data(), static_cast<int>(text.size())));
    };
    const std::filesystem::path path = file.getFullPathName().toStdString();
    std::error_code error;
    // A path that is not a regular file, or whose status fails, gives size 0 and passes this test,
    // so the read below decides for it; an error from file_size also skips the size notice.
    const auto size =
        std::filesystem::is_regular_file(path, error) ? std::filesystem::file_size(path, error) : 0;
    if (!error && size > smf::maxFileBytes)
    {
        show(Notice::fileTooLarge);
        return;
    }
    // Regular files only, opened without blocking: a FIFO or a device under the name would hold
    // the message thread until something wrote to it.
    const auto bytes = readWholeFile(path, smf::maxFileBytes);
    // A failed read shows the one unreadable notice, whatever the cause.
    if (!bytes)
    {
        show(Notice::couldNotReadFile);
        return;
    }
    // The read bytes are viewed as unsigned bytes in place, through a span over the same buffer.
    const auto laying =
        layPattern(synth_, std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()), 0);
    switch (laying.outcome)
    {
    case PatternLaying::Outcome::laid:
        // Only a laid pattern has a slot name, and it fills the notice.
        show(Notice::patternPlaced, *laying.slotName());
        break;
    case PatternLaying::Outcome::notAPattern:
        show(Notice::notAMidiFile);
        break;
    case PatternLaying::Outcome::smpteTime:
        show(Notice::smpteTime);
        break;
    case PatternLaying::Outcome::slotsFull:
        show(Notice::allSlotsFull);
        break;
    case PatternLaying::Outcome::noNotes:
        show(Notice::noNotes);
        break;
    }
}

void PatternFileImport::chooseAndImport()
{
    auto folder = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory);
    // Falls back to the home folder when there is no documents folder.
    if (!folder.isDirectory()) folder = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    // Replacing chooser_ drops any chooser still open from an earlier call, along with its
    // callback.
    chooser_ = std::make_unique<juce::FileChooser>("Import a pattern (Standard MIDI File)", folder,
                                                   "*.mid;*.midi;*.smf");
    // A chooser that goes never calls back, and it goes with this import.
    chooser_->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this](const juce::FileChooser& chooser)
                          {
                              const auto file = chooser.getResult();
                              // A cancelled chooser yields an empty File, which imports nothing.
                              if (file != juce::File()) importFile(file);
                          });
}

} // namespace q51
