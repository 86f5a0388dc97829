#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{
class PanelNotice;
class SynthController;

// Brings a Standard MIDI File into the first empty pattern slot and tells, in the panel's notice,
// which slot took it or why none did (a file past the MIDI reader's size limit is not read); the
// notices are rows of the notice table (app/Notices.h). The file comes dropped on the panel, named
// by a test, or chosen with the platform's chooser. Main thread.
class PatternFileImport
{
public:
    PatternFileImport(SynthController& synth, PanelNotice& notice);
    ~PatternFileImport();
    PatternFileImport(const PatternFileImport&) = delete;
    PatternFileImport& operator=(const PatternFileImport&) = delete;

    // True for a file named as a Standard MIDI File (.mid, .midi, .smf).
    static bool isPatternFile(const juce::File& file);

    // Lays the file into the first empty pattern slot and says which, or why none. Only a regular
    // file is read; a FIFO, device or folder is refused at once, as unreadable.
    void importFile(const juce::File& file);
    // Asks for a file with the platform's chooser, then imports it.
    void chooseAndImport();

private:
    SynthController& synth_;
    PanelNotice& notice_;
    // Owned here: when the import goes, so does a pending request (and its callback).
    std::unique_ptr<juce::FileChooser> chooser_;
};

} // namespace q51
