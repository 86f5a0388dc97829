/*
 * Maps entry ids to the functions that make their figures. manualFigure scans a fixed table of
 * eleven id and maker pairs and calls the first maker whose id matches exactly, returning null
 * when none does. manualFigureIDs returns a separate set of the same ids, built on first use.
 */
#include <array>
#include <utility>

#include "ui/manual/OstrelManualFigure.h"

namespace q51
{
namespace
{
using Maker = std::unique_ptr<OstrelManualFigure> (*)();

constexpr std::array<std::pair<std::string_view, Maker>, 11> figures{{
    {"layout", layoutFigure},
    {"signal-path", signalPathFigure},
    {"header", headerFigure},
    {"controls", controlsFigure},
    {"hpf", hpfFigure},
    {"envelope-amp", envelopeFigure},
    {"chorus-delay", chorusDelayFigure},
    {"keys", keysFigure},
    {"pattern", patternFigure},
    {"deck", deckFigure},
    {"export", exportFigure},
}};
} // namespace

const std::set<std::string>& manualFigureIDs()
{
    // This set is listed on its own, apart from the table above, so a new figure must be added to
    // both.
    static const std::set<std::string> ids{"layout",  "signal-path",  "header",       "controls",
                                           "hpf",     "envelope-amp", "chorus-delay", "keys",
                                           "pattern", "deck",         "export"};
    return ids;
}

std::unique_ptr<OstrelManualFigure> manualFigure(std::string_view id)
{
    for (const auto& [name, make] : figures)
        if (name == id) return make();
    return nullptr;
}

} // namespace q51
