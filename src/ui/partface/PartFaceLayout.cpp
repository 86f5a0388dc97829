/*
 * Computes the part face's layout as plain numbers. geometry() chooses a tall grid, a landscape
 * grid or the compact single SOUND panel from the width and height. It then shares the height
 * among display, keyboard, cluster, drawer and sections, and paginates the section rows.
 * showPage() and onPage() derive the rows and row height a given page shows. layoutRow() and the
 * SOUND sizing helpers turn a row, or the SOUND panel, into fader sizes and widths, and
 * pageLabel() names the chips. State lives only in the returned Geometry values and the static
 * groupings.
 */
#include "ui/partface/PartFaceLayout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/SwitchOptions.h"

namespace q51::partface
{

namespace
{

// The SOUND panel's six faders; soundSliderWidth() divides by this count.
constexpr std::array<SliderDef, 6> soundSliders{{{"vcfFreq", "CUTOFF"},
                                                 {"vcfRes", "RESO"},
                                                 {"envA", "ATTACK"},
                                                 {"envR", "RELEASE"},
                                                 {"glide", "GLIDE"},
                                                 {"vcaLevel", "LEVEL"}}};
constexpr std::array<SwitchDef, 1> soundSwitches{{{"chorus", "CHORUS", switchoptions::chorus}}};

// Columns a section's switches take: none, one for one or two switches, two for more.
int switchColumns(const SectionDef& section)
{
    const auto n = section.switches.size();
    return n == 0 ? 0 : (n <= 2 ? 1 : 2);
}

// Shortens the two longest titles for the page chips; any other title is returned as given.
std::string_view abbreviated(std::string_view title)
{
    if (title == "OSCILLATOR") return "OSC";
    if (title == "ENVELOPE") return "ENV";
    return title;
}

} // namespace

const std::vector<Row>& grouping(double width)
{
    // Static, so the returned references stay valid. Each title appears once in each grouping, so
    // a place maps to a single row at either width.
    static const std::vector<Row> twoRows{{"OSCILLATOR", "FILTER"},
                                          {"ENVELOPE", "AMP", "LFO", "CHORUS", "DELAY", "GLIDE"}};
    static const std::vector<Row> fourRows{
        {"OSCILLATOR"}, {"FILTER"}, {"ENVELOPE", "AMP", "LFO"}, {"CHORUS", "DELAY", "GLIDE"}};
    return width >= 700.0 ? twoRows : fourRows;
}

int mostRows()
{
    // Four, from the narrow grouping; PartFace builds this many page chips.
    return static_cast<int>(
        std::max(grouping(0.0).size(), grouping(std::numeric_limits<double>::max()).size()));
}

int keyCount(double width)
{
    if (width > 760.0) return 37;
    if (width > 520.0) return 25;
    return 13;
}

namespace
{

// The page shown (clamped), its rows and their height for the sections' height S.
void showPage(Geometry& g)
{
    g.page = std::max(std::min(g.page, g.pages - 1), 0);
    g.firstRow = g.page * g.rowsPerPage;
    g.endRow = std::min((g.page + 1) * g.rowsPerPage, g.rowCount);
    g.chipAllowance = g.pages >= 2 ? chipRowAllowance : 0.0;
    const int n = g.shownRows();
    // Example: S of 400 with two rows shown and two pages gives (400 - 34 - 8) / 2 = 179. The
    // divisor is at least 1, so an empty range does not divide by zero.
    g.rowHeight = (g.sections - g.chipAllowance - padding * (n - 1)) / std::max(n, 1);
}

// Rows per page and pages, then the page shown.
void paginate(Geometry& g, int perPage)
{
    // Example: four rows at three a page need two pages, which even out to two rows each rather
    // than three and one.
    g.pages = (g.rowCount + perPage - 1) / perPage;
    g.rowsPerPage = (g.rowCount + g.pages - 1) / g.pages;
    showPage(g);
}

// The height a full page's rows get with `perPage` rows a page.
double fullPageRowHeight(const Geometry& g, int perPage)
{
    const int pages = (g.rowCount + perPage - 1) / perPage;
    const int k = (g.rowCount + pages - 1) / pages;
    // The same arithmetic as paginate() and showPage() for a full page, without changing g.
    return (g.sections - (pages >= 2 ? chipRowAllowance : 0.0) - padding * (k - 1)) / k;
}

} // namespace

Geometry geometry(double width, double height, double drawerHeight, int partPage)
{
    Geometry g;
    g.width = width;
    g.height = height;
    g.rowCount = static_cast<int>(grouping(width).size());

    // At least 440 wide and 620 high gives a grid, with a display only above 820 high. At least
    // 700 wide and 380 to 620 high gives a grid with no display. Anything else gets the compact
    // SOUND panel.
    if (width >= 440.0 && height >= 620.0)
    {
        g.display = height > 820.0 ? 48.0 : 0.0;
        g.keyboard = width >= 700.0 ? std::min(0.3 * height, 170.0) : std::min(0.26 * height, 210.0);
        g.grid = true;
    }
    else if (width >= 700.0 && height >= 380.0 && height < 620.0)
    {
        g.display = 0.0;
        g.keyboard = std::min(0.3 * height, 170.0);
        g.grid = true;
    }
    else
    {
        // Compact layout: the full display above 900 high, none below 430, otherwise the 48-point
        // strip. The keyboard is a landscape band when the width exceeds 1.3 times the height.
        g.display = height > 900.0 ? 150.0 : (height < 430.0 ? 0.0 : 48.0);
        g.keyboard = width > 1.3 * height
                         ? std::min(0.36 * height, 170.0)
                         : std::min(height > 900.0 ? 340.0 : 230.0, std::max(0.3 * height, 110.0));
        g.grid = false;
    }
    // The full display form shows only in the compact layout above 900 high.
    g.compactDisplay = height <= 900.0 || g.grid;

    // The open drawer takes its own height and the gap above it.
    g.drawer = drawerHeight > 0.0 ? drawerHeight + padding : 0.0;
    // The 24 or 16 points are the gaps below the display, keyboard and cluster: three pads with a
    // display, two without.
    g.sections = height - 2 * padding - g.display - clusterHeight - g.keyboard -
                 (g.display > 0.0 ? 24.0 : 16.0) - g.drawer;

    // Paging: as many whole rows as fit without a drawer, evened out over the pages they need. An
    // open drawer only makes the rows lower, so the pages stay, unless it would take a row below
    // the height a section panel can be: then, and only then, a page holds fewer rows.
    g.rowsThatFit = static_cast<int>(std::trunc((g.sections + padding) / rowPitch));
    g.page = partPage;
    const double closedSections = g.sections + g.drawer;
    // Counted as if the drawer were closed, so opening one does not by itself change the page
    // count.
    const int closedFit = static_cast<int>(std::trunc((closedSections + padding) / rowPitch));
    int perPage = std::max(std::min(closedFit, g.rowCount), 1);
    if (g.grid)
        while (perPage > 1 && fullPageRowHeight(g, perPage) < minimumRowHeight)
            --perPage;

    // Not even one row (or the SOUND panel): the keyboard gives room, down to its floor.
    const auto giveFromKeyboard = [&g](double deficit)
    {
        // Shrinks by the deficit, but not below 40, and not at all when the keyboard is already
        // under 40.
        const double keyboard = std::max(g.keyboard - deficit, std::min(g.keyboard, minimumKeyboard));
        g.sections += g.keyboard - keyboard;
        g.keyboard = keyboard;
    };
    // A grid needs one row plus the chip allowance whenever there are two or more rows, since
    // paging may then show chips.
    const double need =
        g.grid ? minimumRowHeight + (g.rowCount >= 2 ? chipRowAllowance : 0.0) : minimumSoundHeight;
    const double fullKeyboard = g.keyboard;
    if (g.sections < need) giveFromKeyboard(need - g.sections);
    // With no drawer open the sections show even when short; only an open drawer can take their
    // place.
    g.sectionsShown = g.sections >= need || g.drawer == 0.0;
    if (!g.sectionsShown)
    {
        // The drawer takes the sections' place and the keyboard its room back, as far as the
        // drawer leaves it.
        g.sections -= fullKeyboard - g.keyboard;
        g.keyboard = fullKeyboard;
        if (g.sections < 0.0) giveFromKeyboard(-g.sections);
    }
    paginate(g, perPage);
    g.keyCount = keyCount(width);
    return g;
}

int pageShowingRow(const Geometry& g, int row)
{
    // Example: row 3 at two rows a page is page 1; a row out of range clamps to the first or last
    // page.
    return std::clamp(row / std::max(g.rowsPerPage, 1), 0, std::max(g.pages - 1, 0));
}

int rowHolding(const std::vector<Row>& rows, std::string_view title)
{
    for (std::size_t r = 0; r < rows.size(); ++r)
        if (std::find(rows[r].begin(), rows[r].end(), title) != rows[r].end()) return static_cast<int>(r);
    // A title found in no row maps to row 0, and so to the first page.
    return 0;
}

Geometry onPage(Geometry g, int page)
{
    g.page = page;
    showPage(g);
    return g;
}

double Geometry::soundTrackHeight() const
{
    // S - 70, clamped between 40 and 190 (420 when above 900 high). Example: S of 300 at 800 high
    // gives 190.
    return std::min(std::max(sections - 70.0, 40.0), height <= 900.0 ? 190.0 : 420.0);
}

double Geometry::soundSliderWidth() const
{
    const double count = static_cast<double>(soundSliders.size());
    // The width less 86 and five 6-point gaps, split over six faders and clamped to 30..64.
    // Example: 400 wide gives (400 - 116) / 6 ≈ 47.3.
    return std::min(std::max((width - 86.0 - 5.0 * 6.0) / count, 30.0), 64.0);
}

const SectionDef& soundSection()
{
    static const SectionDef section{"SOUND", soundSliders, soundSwitches};
    return section;
}

std::vector<SectionDef> resolve(const Row& titles, std::span<const SectionDef> table)
{
    std::vector<SectionDef> found;
    for (const auto title : titles)
    {
        const auto it =
            std::find_if(table.begin(), table.end(), [&](const SectionDef& s) { return s.title == title; });
        // Keeps the row's order; a title the table lacks is dropped, so a row may come out shorter
        // or empty.
        if (it != table.end()) found.push_back(*it);
    }
    return found;
}

std::vector<RowCell> layoutRow(std::span<const SectionDef> sections, double w, double r)
{
    const auto n = static_cast<double>(sections.size());
    double sliders = 0.0, columns = 0.0;
    for (const auto& s : sections)
    {
        sliders += static_cast<double>(s.sliders.size());
        columns += switchColumns(s);
    }
    // Cells are 6 points apart. Besides its fader widths, each section spends 12 points, 54 per
    // switch column and 4 per fader.
    const double usable = w - 6.0 * (n - 1.0);
    // Example: two sections of four faders and one switch column each, with w of 500, give usable
    // 494 and fader width (494 - 24 - 108 - 32) / 8 = 41.25. Each ideal width is then 4 × 45.25 +
    // 66 = 247, and each share is floor(494 × 247 / 494) = 247.
    const double sliderWidth =
        sliders > 0.0
            ? std::min(std::max((usable - 12.0 * n - 54.0 * columns - 4.0 * sliders) / sliders, 30.0), 64.0)
            : 33.0;

    std::vector<double> ideal;
    double total = 0.0;
    for (const auto& s : sections)
    {
        ideal.push_back(static_cast<double>(s.sliders.size()) * (sliderWidth + 4.0) +
                        54.0 * switchColumns(s) + 12.0);
        total += ideal.back();
    }

    std::vector<RowCell> cells;
    for (std::size_t i = 0; i < sections.size(); ++i)
    {
        // A lone section gets the whole usable width. Otherwise each gets a floored share in
        // proportion to its ideal width, so the shares can add up to slightly less than usable.
        const double width =
            sections.size() == 1 ? usable : std::floor(usable * ideal[i] / std::max(total, 1.0));
        // The track height is r less 62, floored at 40.
        cells.push_back({sections[i], std::max(r - 62.0, 40.0), sliderWidth, width});
    }
    return cells;
}

std::string pageLabel(const std::vector<Row>& rows, int page, int rowsPerPage)
{
    std::string label;
    const auto count = static_cast<int>(rows.size());
    // Example: four rows at two a page, page 1, gives "ENV · AMP · LFO · CHORUS · DELAY · GLIDE".
    for (int row = page * rowsPerPage; row < std::min((page + 1) * rowsPerPage, count); ++row)
        for (const auto title : rows[static_cast<std::size_t>(row)])
        {
            if (!label.empty()) label += " \u00B7 ";
            label += abbreviated(title);
        }
    return label;
}

} // namespace q51::partface
