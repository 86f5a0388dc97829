#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/manual/OstrelManualShade.h"

namespace q51
{

// The pages' search bar: a magnifier, the text field (typed text shown in capitals) and a clear
// button while anything is typed. Its outline and magnifier light in the accent while the field
// has the focus (`searching`) or, for the magnifier, while the trimmed query is not empty.
class OstrelManualSearchField : public juce::Component
{
public:
    explicit OstrelManualSearchField(OstrelManualInk ink);

    juce::String query() const { return editor_.getText(); }
    void setQuery(const juce::String& text); // notifies like typing
    bool searching() const { return searching_; }
    void focusField() { editor_.grabKeyboardFocus(); }
    void endSearch(); // gives the focus up, keeps the query
    bool clearVisible() const { return clear_.isVisible(); }
    juce::Component& clearButton() { return clear_; }
    juce::TextEditor& editor() { return editor_; }

    std::function<void()> onChange; // the query changed
    std::function<void()> onEscape;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    class Editor : public juce::TextEditor
    {
    public:
        std::function<void(bool)> onFocus;
        void focusGained(FocusChangeType) override;
        void focusLost(FocusChangeType) override;
    };
    class ClearButton : public juce::Component
    {
    public:
        std::function<void()> onClick;
        void paint(juce::Graphics& g) override;
        void mouseUp(const juce::MouseEvent& e) override;
    };

    void changed();

    OstrelManualInk ink_;
    Editor editor_;
    ClearButton clear_;
    bool searching_ = false;
};

} // namespace q51
