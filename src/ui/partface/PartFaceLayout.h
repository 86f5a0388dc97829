#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/PanelSections.h"

namespace q51
{

// The part face's arithmetic: how a width W and height H split into display, section grid (rows
// and pages) or one compact SOUND panel, drawer, performance cluster and keyboard. Pure functions
// of their arguments, so the face's views only place what these compute. Sizes in points.
namespace partface
{

constexpr double padding = 8.0;        // around the face and between its stacked parts
constexpr double clusterHeight = 32.0; // the performance cluster's row
constexpr double rowPitch = 158.0;     // a row of sections and its gap, for counting the rows that fit
constexpr double chipRowHeight = 26.0;
constexpr double chipRowAllowance = 34.0;
// The lowest a section panel can be with its title, captions, readouts, 40-point fader tracks and
// its switches (the tallest, OSCILLATOR's two columns): rows are never laid out lower.
constexpr double minimumRowHeight = 118.0;
// The same for the compact layout's SOUND panel.
constexpr double minimumSoundHeight = 106.0;
// The keyboard gives up room for one row of sections down to this height.
constexpr double minimumKeyboard = 40.0;

using Row = std::vector<std::string_view>;

// The rows of section titles for a width: two rows from 700 points up, else four.
const std::vector<Row>& grouping(double width);

// The most rows any width's grouping has: the most pages the grid can take, one row a page.
int mostRows();

// Everything the face's layout follows from W, H, whether a drawer is open and the stored page.
struct Geometry
{
    double width = 0.0;
    double height = 0.0;
    int rowCount = 0;     // G: rows of the grouping
    double display = 0.0; // D: the sound display's height, 0 for none
    bool compactDisplay = false;
    double keyboard = 0.0; // K
    bool grid = false;     // false: the compact SOUND panel
    double drawer = 0.0;   // R: the open drawer and its gap
    double sections = 0.0; // S: the height left for the grid or the SOUND panel
    // False when not even one row (or the SOUND panel) fits beside the open drawer: the drawer
    // then takes the sections' place and their height S.
    bool sectionsShown = true;
    int rowsThatFit = 0; // f
    int pages = 1;       // P
    int rowsPerPage = 1; // k, after evening out
    int page = 0;        // p: the page shown
    int firstRow = 0;    // rows shown: [firstRow, endRow)
    int endRow = 0;
    double chipAllowance = 0; // C
    double rowHeight = 0.0;   // h, before the 60-point floor
    int keyCount = 13;

    int shownRows() const { return endRow - firstRow; }
    bool showsChips() const { return pages >= 2; }
    // The compact SOUND panel's fader track height and fader column width.
    double soundTrackHeight() const;
    double soundSliderWidth() const;
};

// `drawerHeight` is the open drawer's own height, 0 while both are closed.
Geometry geometry(double width, double height, double drawerHeight, int partPage);

// The page of `g` that shows row `row`.
int pageShowingRow(const Geometry& g, int row);

// The row of `rows` that holds the section titled `title`; 0 when none does.
int rowHolding(const std::vector<Row>& rows, std::string_view title);

// `g` turned to page `page` (clamped): the rows shown and their height.
Geometry onPage(Geometry g, int page);

// The playing keyboard's key count for a width: 37 above 760, 25 above 520, else 13.
int keyCount(double width);

// The compact layout's one section: six faders and the chorus switch.
const SectionDef& soundSection();

// Titles resolved against a section table by exact title; titles it lacks are skipped.
std::vector<SectionDef> resolve(const Row& titles, std::span<const SectionDef> table);

// One section panel of a row: its track height, fader width and the width it is framed to.
struct RowCell
{
    SectionDef def;
    double trackHeight = 0.0;
    double sliderWidth = 0.0;
    double width = 0.0;
};

// Lays out one row of sections across width w at height r.
std::vector<RowCell> layoutRow(std::span<const SectionDef> sections, double w, double r);

// The label of page chip i: the titles of its rows, "OSCILLATOR" as "OSC" and "ENVELOPE" as "ENV",
// joined by " · ".
std::string pageLabel(const std::vector<Row>& rows, int page, int rowsPerPage);

} // namespace partface
} // namespace q51
