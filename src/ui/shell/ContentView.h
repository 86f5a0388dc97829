#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/shell/PanelMenu.h"
#include "ui/support/ChangeRelay.h"
#include "ui/support/HiddenArea.h"
#include "ui/support/LongPress.h"
#include "ui/support/PanelContext.h"
#include "ui/support/PanelLookAndFeel.h"
#include "ui/support/XEventDrain.h"

namespace q51
{
class FaceMode;
class LibraryOverlay;
class PanelNotice;
class PartFace;
class PatchSheetOverlay;
class PatternBar;
class PatternFileImport;
class SaveOverlay;
class UserManualSheet;
class WholeFace;

// The panel's root view. Shows the panel in the face chosen by setPartFace(): the whole face
// (header, front panel, the pattern bar while the pattern editor is open, keyboard) or the part
// face (section grid, drawers, performance cluster, keyboard); each face is made afresh when
// chosen, so its own state starts anew. Above everything the patch sheet, the library and the save
// dialog while their controller flags are set. Its menu (right click, or a long press on the
// panel's background or the sound's name) opens them; Ctrl+S opens SAVE, Escape closes the overlay
// on top; a Standard MIDI File dropped on it is laid into a pattern slot. Follows the controller through one
// ChangeRelay. Main thread.
class ContentView : public juce::Component,
                    public juce::FileDragAndDropTarget,
                    private juce::FocusChangeListener
{
public:
    static constexpr auto longPress = std::chrono::milliseconds(500);
    static constexpr int noticeTop = 56; // below the header's row

    // `containerFace` is the container application's face choice (its menu offers both faces);
    // none in a plugin host.
    explicit ContentView(const PanelContext& context, FaceMode* containerFace = nullptr);
    ~ContentView() override;

    void setPartFace(bool part);
    bool partFace() const { return partFace_; }

    // The smallest window the panel allows: the part face's tallest drawer (ARP) whole in the SOUND
    // panel's place, over the performance cluster and the keyboard at its floor.
    static constexpr int smallestWidth = 330;
    static constexpr int smallestHeight = 254;

    // The whole face is laid out 1224 wide and 676 high, taller by the pattern bar and its gap
    // while the bar shows, so that every block keeps its size; its owner scales it to fit.
    static constexpr int wholeWidth = 1224;
    static constexpr int wholeHeight = 676;
    int wholeFaceHeight() const;
    // Told when wholeFaceHeight() changes.
    std::function<void()> onWholeFaceHeightChanged;

    // Brings the children in line with the controller now (the relay does it on its own later).
    void sync();

    // Lays the file into the first empty pattern slot and says which, or why none.
    void importPatternFile(const juce::File& file);

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

    PanelMenu& menu() { return menu_; }
    PatternBar* patternBar() const { return patternBar_.get(); }
    PatchSheetOverlay* sheetOverlay() const { return sheet_.get(); }
    LibraryOverlay* libraryOverlay() const { return library_.get(); }
    SaveOverlay* saveOverlay() const { return save_.get(); }
    PanelNotice& notice() const { return *notice_; }
    WholeFace* wholeFace() const { return whole_.get(); }
    PartFace* partFaceView() const { return part_.get(); }
    UserManualSheet* manualSheet() const { return manualSheet_.get(); }
    bool menuPending() const { return press_.pending(); }

    // Puts the key focus where it belongs when nothing else holds it: the save dialog's name
    // field, else the field manual, else the playing keyboard when it takes typing, else this view.
    // Only while the window holds the desktop's focus: never taken from another application.
    void returnFocus();
    // Escape: closes the overlay on top (the manual, the save dialog, the library, the patch
    // sheet, in that order); false when none is open.
    bool closeTopOverlay();

private:
    bool anyOverlay() const { return sheet_ || library_ || save_; }
    bool keyboardTypes() const;
    void followKeyboardTyping();
    // The focus is not where it belongs: nothing in particular has it (none, this view or the
    // window around it), or the save dialog or the manual is up and it is outside them.
    bool focusIsMisplaced() const;
    void globalFocusChanged(juce::Component* focused) override;
    void buildFace();
    // The face repaints and paints nothing that the overlays' cards and the manual's page hide
    // (the running scope, a lit key). Called when one comes or goes; they say what they hide as
    // they move and scale.
    void hideUnderOverlays();
    void placePatternBar();
    // True for a press within the whole face's header, which asks for the menu itself.
    bool inHeader(const juce::Component* c) const;

    // Hears right clicks over the controls on the panel too, for the menu.
    struct PopupListener final : juce::MouseListener
    {
        explicit PopupListener(ContentView& v) : view(v) {}
        void mouseDown(const juce::MouseEvent& e) override;
        ContentView& view;
    };

    // JUCE's menu, alerts and scroll bars in the panel's colours, for this view and everything in
    // it, and for JUCE's windows around it (file chooser, alerts, the standalone's window).
    PanelLookAsDefault look_;
    PanelContext context_;
    PanelMenu menu_;
    bool partFace_ = false;
    int laidWholeHeight_ = wholeHeight;
    std::unique_ptr<WholeFace> whole_;
    std::unique_ptr<PartFace> part_;
    std::unique_ptr<HiddenArea> hidden_; // of the face shown; goes before it
    std::unique_ptr<PatternBar> patternBar_;
    std::unique_ptr<PatchSheetOverlay> sheet_;
    std::unique_ptr<LibraryOverlay> library_;
    std::unique_ptr<SaveOverlay> save_;
    // The field manual, over the whole editor (this view's parent), not scaled with the face.
    std::unique_ptr<UserManualSheet> manualSheet_;
    std::unique_ptr<PanelNotice> notice_;
    std::unique_ptr<PatternFileImport> import_;
    LongPress press_;
    PopupListener popupListener_{*this};
    ChangeRelay relay_;
    // What a closed chooser, alert or menu uncovered is painted again at once.
    XEventDrain drain_{*this};
};

} // namespace q51
