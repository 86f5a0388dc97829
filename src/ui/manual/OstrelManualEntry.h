#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/manual/OstrelManualBook.h"
#include "ui/manual/OstrelManualFigure.h"
#include "ui/manual/OstrelManualParagraph.h"
#include "ui/manual/OstrelManualShade.h"
#include "ui/manual/OstrelManualText.h"

namespace q51
{

// One entry of the field manual as a card: a heading row (number, title, where tag), the
// paragraphs with their links and search hits, and the entry's figure when it has one. Its
// height follows the width it is given (heightForWidth). A click on a link calls onLink.
class OstrelManualEntry : public juce::Component
{
public:
    OstrelManualEntry(OstrelManualBook::Entry entry, OstrelManualInk ink, juce::String needle, bool figured,
                      std::unique_ptr<OstrelManualFigure> figure);

    const OstrelManualBook::Entry& entry() const { return entry_; }
    // Marks the hits of another search text: colours change, the layout stays (it does not depend
    // on the hits), and only the paragraphs whose hits moved are drawn afresh.
    void setNeedle(const juce::String& needle);
    const juce::String& needle() const { return needle_; }
    // How tall the card is at `width`; what it shows stays laid out for its own width.
    int heightForWidth(int width);

    std::function<void(const juce::String& url)> onLink;

    // Layout results, for tests: the heading's pieces and each paragraph's origin.
    juce::Rectangle<float> numberArea() const { return numberArea_; }
    juce::Rectangle<float> titleArea() const { return titleArea_; }
    std::optional<juce::Rectangle<float>> tagArea() const { return tagArea_; }
    const std::vector<OstrelManualParagraph>& paragraphs() const { return paragraphs_; }
    juce::Component* figure() const { return figure_.get(); }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    void layout(float width);
    juce::String urlAt(juce::Point<float> p) const;

    OstrelManualBook::Entry entry_;
    OstrelManualInk ink_;
    juce::String needle_;
    std::unique_ptr<OstrelManualFigure> figure_;

    float laidOutWidth_ = -1.0f;
    float height_ = 0.0f;
    OstrelManualParagraph title_;
    std::vector<OstrelManualParagraph> paragraphs_;
    std::vector<manualtext::SearchForm> searched_; // the title's, then each paragraph's
    std::vector<juce::Point<float>> paragraphOrigins_;
    juce::Point<float> titleOrigin_;
    juce::Rectangle<float> numberArea_, titleArea_, figureArea_;
    std::optional<juce::Rectangle<float>> tagArea_;
    float numberBaseline_ = 0.0f;
};

} // namespace q51
