#pragma once

#include <string>
#include <utility>

#include "app/Observable.h"

namespace q51
{

// What the panel shows over or beside its face: the manual, patch sheet, library, save dialog
// with the name being typed, sample splice, the pattern bar expanded and its step editor.
// Plain observed fields; main thread only.
class PanelOverlays
{
public:
    explicit PanelOverlays(const Observable& changes) : changes_(changes) {}

    bool showManual() const { return showManual_; }
    bool showSheet() const { return showSheet_; }
    bool showLibrary() const { return showLibrary_; }
    bool showSave() const { return showSave_; }
    const std::string& saveName() const { return saveName_; }
    bool showSplice() const { return showSplice_; }
    bool patternExpanded() const { return patternExpanded_; }
    bool showPatternEditor() const { return showPatternEditor_; }

    void setShowManual(bool v) { publish(changes_, showManual_, v); }
    void setShowSheet(bool v) { publish(changes_, showSheet_, v); }
    void setShowLibrary(bool v) { publish(changes_, showLibrary_, v); }
    void setShowSave(bool v) { publish(changes_, showSave_, v); }
    void setSaveName(std::string v) { publish(changes_, saveName_, std::move(v)); }
    void setShowSplice(bool v) { publish(changes_, showSplice_, v); }
    void setPatternExpanded(bool v) { publish(changes_, patternExpanded_, v); }
    void setShowPatternEditor(bool v) { publish(changes_, showPatternEditor_, v); }

private:
    const Observable& changes_;
    bool showManual_ = false;
    bool showSheet_ = false;
    bool showLibrary_ = false;
    bool showSave_ = false;
    std::string saveName_;
    bool showSplice_ = false;
    bool patternExpanded_ = false;
    bool showPatternEditor_ = false;
};

} // namespace q51
