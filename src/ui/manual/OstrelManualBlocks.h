#pragma once

#include <optional>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/manual/OstrelManualBook.h"
#include "ui/manual/OstrelManualParagraph.h"
#include "ui/manual/OstrelManualShade.h"

namespace q51
{

// The rows of the manual's column besides the entry cards: each lays itself out for a width and
// says how tall it is. resized() lays out for the width shown, and paint() draws that layout.
class OstrelManualBlock : public juce::Component
{
public:
    // How tall the block is at `width`; what it shows stays laid out for its own width.
    int heightForWidth(int width);
    void resized() override;

protected:
    // Lays out for `width` (again only when it changed) and gives the height there.
    virtual int layFor(int width) = 0;
};

// The book's opening: heading, paragraphs and line, with an accent bar down its leading edge.
class OstrelManualThesisBlock final : public OstrelManualBlock
{
public:
    OstrelManualThesisBlock(const OstrelManualBook::Thesis& thesis, const OstrelManualInk& ink);
    int layFor(int width) override;
    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;
    std::function<void(const juce::String& url)> onLink;

private:
    void layout(float width);
    OstrelManualInk ink_;
    OstrelManualParagraph heading_;
    std::vector<OstrelManualParagraph> paragraphs_;
    std::optional<OstrelManualParagraph> line_;
    std::vector<juce::Point<float>> origins_; // heading, paragraphs, line
    float laidOut_ = -1.0f, height_ = 0.0f;
};

// Shown in place of the book when a search finds nothing.
class OstrelManualEmptyResult final : public OstrelManualBlock
{
public:
    OstrelManualEmptyResult(const juce::String& query, const juce::String& hint);
    int layFor(int width) override;
    void paint(juce::Graphics& g) override;
    const juce::String& heading() const { return headingText_; }
    const juce::String& hint() const { return hintText_; }

    // "SPLICE, ARP, TAPE" → "Splice, Arp, Tape": each word's first letter in capitals, the rest small.
    static juce::String capitalised(const juce::String& s);

private:
    void layout(float width);
    juce::String headingText_, hintText_;
    OstrelManualParagraph heading_, hintParagraph_;
    float laidOut_ = -1.0f, height_ = 0.0f;
};

// A chapter's numeral and title over a rule.
class OstrelManualGroupHeader final : public OstrelManualBlock
{
public:
    OstrelManualGroupHeader(const OstrelManualBook::Group& group, const OstrelManualInk& ink);
    int layFor(int width) override;
    void paint(juce::Graphics& g) override;

private:
    void layout(float width);
    OstrelManualParagraph numeral_, title_;
    float numeralWidth_ = 0.0f;
    float laidOut_ = -1.0f, height_ = 0.0f, baseline_ = 0.0f;
};

// The colophon, centred line by line.
class OstrelManualClosingText final : public OstrelManualBlock
{
public:
    explicit OstrelManualClosingText(const std::string& colophon);
    int layFor(int width) override;
    void paint(juce::Graphics& g) override;

private:
    OstrelManualParagraph text_;
    float laidOut_ = -1.0f;
    int height_ = 0;
};

} // namespace q51
