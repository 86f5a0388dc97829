/*
 * Checks the parameter table and the panel layout against each other. The table's rows sit in
 * address order, with fixed counts of switches, MIDI controller numbers and ccCS numbers, and they
 * can be looked up by controller number or by address. The panel's nine sections hold sliders and
 * switches that together cover every row except subOn, with each id used once. A switch shows the
 * same option names as its row.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/PanelSections.h"
#include "core/ParamTable.h"
#include "core/Patch.h"

namespace q51
{
namespace
{

// Copies the views into owned strings so that gtest can compare and print whole option lists.
std::vector<std::string> strings(std::span<const std::string_view> views)
{
    return {views.begin(), views.end()};
}

TEST(ParamTable, RowsAreInAddressOrderWithTheirCounts)
{
    const auto rows = ParamTable::all();
    ASSERT_EQ(rows.size(), 36u);
    int switches = 0, withCC = 0, withCCCS = 0;
    std::set<int> ccCS;
    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        // A row's address equals its index, so def(a) and all()[a] name the same row.
        EXPECT_EQ(rows[i].address, static_cast<int>(i));
        EXPECT_TRUE(Patch::isParameterKey(rows[i].id)) << rows[i].id;
        switches += rows[i].isSwitch();
        withCC += rows[i].cc.has_value();
        if (rows[i].ccCS)
        {
            ++withCCCS;
            // No two rows share a ccCS number.
            EXPECT_TRUE(ccCS.insert(*rows[i].ccCS).second) << "ccCS numbers are distinct";
        }
    }
    // Of the 36 rows, 13 are switches, 30 have a controller number and 23 have a ccCS number.
    EXPECT_EQ(switches, 13);
    EXPECT_EQ(withCC, 30);
    EXPECT_EQ(withCCCS, 23);
    EXPECT_EQ(rows[0].id, "lfoRate");
    EXPECT_EQ(rows[35].name, "FILTER DRIVE");
}

TEST(ParamTable, ControllerNumbersFindTheirRows)
{
    // Each pair is a controller number and the id of the row it must find.
    const std::pair<int, const char*> found[] = {{74, "vcfFreq"}, {71, "vcfRes"}, {5, "glide"},
                                                 {93, "chorus"},  {89, "dlyOn"},  {3, "lfoRate"},
                                                 {28, "subOn"}};
    for (const auto& [cc, id] : found)
    {
        const auto it = ParamTable::byCC().find(cc);
        ASSERT_NE(it, ParamTable::byCC().end()) << cc;
        EXPECT_EQ(it->second.id, id);
        EXPECT_EQ(it->second.cc, cc);
    }
    EXPECT_EQ(ParamTable::byCC().at(74).address, 6);
    // Unmapped numbers, including 0, 127 and the out-of-range -1, have no entry in the map.
    for (int cc : {1, 29, 50, 0, 127, -1})
        EXPECT_EQ(ParamTable::byCC().count(cc), 0u) << cc;
    EXPECT_EQ(ParamTable::byCC().size(), 30u);
    EXPECT_EQ(ParamTable::byAddress().size(), 36u);

    // 36 rows minus the 30 with a controller number leaves 6, so these six ids are exactly the
    // rows that have none.
    for (const auto& row : ParamTable::all())
    {
        if (row.id == "chorusVoice" || row.id == "soloOn" || row.id == "tiltAmt" || row.id == "tiltDest" ||
            row.id == "dcoSpread" || row.id == "vcfDrive")
        {
            EXPECT_FALSE(row.cc) << row.id;
        }
    }
}

TEST(ParamTable, DefLooksUpByAddress)
{
    const auto hpf = ParamTable::def(20);
    ASSERT_TRUE(hpf);
    EXPECT_EQ(hpf->id, "hpf");
    EXPECT_EQ(hpf->name, "HPF FREQ");
    EXPECT_EQ(strings(hpf->options), (std::vector<std::string>{"0", "1", "2", "3"}));

    const auto freq = ParamTable::def(6);
    ASSERT_TRUE(freq);
    EXPECT_FALSE(freq->isSwitch());
    EXPECT_EQ(freq->ccCS, 3);

    // Addresses outside 0 to 35 give none.
    EXPECT_FALSE(ParamTable::def(36));
    EXPECT_FALSE(ParamTable::def(-1));
}

TEST(PanelSections, NineSectionsInPanelOrder)
{
    const auto sections = panelSections();
    std::vector<std::string> titles;
    for (const SectionDef& s : sections)
        titles.emplace_back(s.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"LFO", "OSCILLATOR", "FILTER", "AMP", "ENVELOPE", "CHORUS",
                                                "DELAY", "GLIDE", "TILT"}));
    // Index 5 is CHORUS, which has only switches. LFO (0) and ENVELOPE (4) have only sliders.
    EXPECT_TRUE(sections[5].sliders.empty());
    EXPECT_TRUE(sections[0].switches.empty());
    EXPECT_TRUE(sections[4].switches.empty());
    // The FILTER section puts vcfDrive before vcfFreq, and the OSCILLATOR section's last slider,
    // dcoSpread, is labelled FAT.
    EXPECT_EQ(sections[2].sliders.front().id, "vcfDrive");
    EXPECT_EQ(sections[2].sliders[1].id, "vcfFreq");
    EXPECT_EQ(sections[1].sliders.back().id, "dcoSpread");
    EXPECT_EQ(sections[1].sliders.back().label, "FAT");
}

TEST(PanelSections, ControlsCoverTheAutomatableParametersButSubOn)
{
    std::set<std::string> ids;
    std::size_t sliders = 0, switches = 0;
    for (const SectionDef& s : panelSections())
    {
        for (const SliderDef& f : s.sliders)
        {
            ++sliders;
            EXPECT_TRUE(Patch::isParameterKey(f.id)) << f.id;
            EXPECT_TRUE(ids.emplace(f.id).second) << f.id;
        }
        for (const SwitchDef& w : s.switches)
        {
            ++switches;
            EXPECT_TRUE(ids.emplace(w.id).second) << w.id;
            // A switch shows the same position names as its parameter row.
            const auto row = std::find_if(ParamTable::all().begin(), ParamTable::all().end(),
                                          [&](const ParamTable::Def& d) { return d.id == w.id; });
            ASSERT_NE(row, ParamTable::all().end()) << w.id;
            EXPECT_EQ(strings(w.options), strings(row->options)) << w.id;
        }
    }
    // 23 sliders plus 12 switches gives 35 controls, which is the 36 rows less subOn. Because
    // every id is unique, each row but subOn has exactly one control.
    EXPECT_EQ(sliders, 23u);
    EXPECT_EQ(switches, 12u);

    std::set<std::string> automatable;
    for (const auto& row : ParamTable::all())
        automatable.emplace(row.id);
    automatable.erase("subOn");
    EXPECT_EQ(ids, automatable);
}

} // namespace
} // namespace q51
