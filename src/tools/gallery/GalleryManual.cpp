// Pages of the field manual: each figure on an entry card's ground at the column's width, the
// pages view (top of the book, a search, a search that finds nothing) and the sheet over a
// whole-face editor.
#include "Gallery.h"
#include "ui/manual/OstrelManualFigure.h"
#include "ui/manual/OstrelManualShade.h"
#include "ui/manual/UserManualView.h"

namespace q51::gallery
{
namespace
{

// The width of a figure inside an entry card of the manual's widest column.
constexpr int figureWidth = 656;

class FigureOnCard final : public juce::Component
{
public:
    explicit FigureOnCard(std::unique_ptr<OstrelManualFigure> figure) : figure_(std::move(figure))
    {
        addAndMakeVisible(*figure_);
    }
    void resized() override
    {
        const float h = figure_->heightForWidth(static_cast<float>(figureWidth));
        figure_->setBounds(16, 16, figureWidth, static_cast<int>(std::ceil(h)));
    }
    void paint(juce::Graphics& g) override { g.fillAll(OstrelManualShade::card()); }

private:
    std::unique_ptr<OstrelManualFigure> figure_;
};

GalleryPage figurePage(const char* id, int height)
{
    return {std::string("manual-figure-") + id, figureWidth + 32, height,
            [id](GalleryContext&) { return std::make_unique<FigureOnCard>(manualFigure(id)); }};
}

std::unique_ptr<juce::Component> pagesWithQuery(const juce::String& query)
{
    auto view = std::make_unique<UserManualView>([] {});
    if (query.isNotEmpty()) view->pages().setQuery(query);
    return view;
}

// A stand-in for the editor under the sheet: the face's background.
class EditorWithSheet final : public juce::Component
{
public:
    explicit EditorWithSheet(SynthController& controller)
    {
        controller.setShowManual(true);
        UserManualSheet::follow(*this, controller, sheet_);
    }
    void paint(juce::Graphics& g) override { g.fillAll(Palette::background()); }
    void resized() override
    {
        if (sheet_) sheet_->setBounds(getLocalBounds());
    }

private:
    std::unique_ptr<UserManualSheet> sheet_;
};

const bool registered = addGalleryPages({
    figurePage("layout", 150),
    figurePage("signal-path", 54),
    figurePage("header", 80),
    figurePage("controls", 116),
    figurePage("hpf", 124),
    figurePage("envelope-amp", 96),
    figurePage("chorus-delay", 56),
    figurePage("keys", 80),
    figurePage("pattern", 160),
    figurePage("deck", 96),
    figurePage("export", 72),
    {"manual-pages", 820, 1100, [](GalleryContext&) { return pagesWithQuery({}); }},
    {"manual-search", 820, 900, [](GalleryContext&) { return pagesWithQuery("drive"); }},
    {"manual-nothing", 820, 300, [](GalleryContext&) { return pagesWithQuery("zzz"); }},
    {"manual-sheet", 1224, 676,
     [](GalleryContext& c) { return std::make_unique<EditorWithSheet>(c.controller); }},
});

} // namespace
} // namespace q51::gallery
