#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include <juce_gui_basics/juce_gui_basics.h>

namespace q51
{

// One of the field manual's drawings: a fixed picture in the panel's colours, with no state and
// no input. It takes the column's width and tells how tall it is at that width.
class OstrelManualFigure : public juce::Component
{
public:
    virtual float heightForWidth(float width) const = 0;
};

// The entry ids that carry a figure, in the book's order of figures.
const std::set<std::string>& manualFigureIDs();

// The figure of an entry id (exact, case-sensitive); null for any other id.
std::unique_ptr<OstrelManualFigure> manualFigure(std::string_view id);

std::unique_ptr<OstrelManualFigure> layoutFigure();
std::unique_ptr<OstrelManualFigure> signalPathFigure();
std::unique_ptr<OstrelManualFigure> headerFigure();
std::unique_ptr<OstrelManualFigure> controlsFigure();
std::unique_ptr<OstrelManualFigure> hpfFigure();
std::unique_ptr<OstrelManualFigure> envelopeFigure();
std::unique_ptr<OstrelManualFigure> chorusDelayFigure();
std::unique_ptr<OstrelManualFigure> keysFigure();
std::unique_ptr<OstrelManualFigure> patternFigure();
std::unique_ptr<OstrelManualFigure> deckFigure();
std::unique_ptr<OstrelManualFigure> exportFigure();

} // namespace q51
