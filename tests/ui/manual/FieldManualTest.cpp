// The book that ships inside the program: it decodes, holds every figured entry, its links land,
// it has no phone-only entries, and it names every section and control of the panel.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <Q51Resources.h>

#include "core/PanelSections.h"
#include "ui/manual/OstrelManualBook.h"
#include "ui/manual/OstrelManualFigure.h"
#include "ui/manual/OstrelManualMarkup.h"
#include "ui/manual/OstrelManualText.h"
#include "ui/support/PanelText.h"

namespace q51
{
namespace
{
using MarkupRun = OstrelManualMarkup::Run;

std::string shippedBytes()
{
    int size = 0;
    // getNamedResource fills in size. A missing resource gives an empty string, which
    // ShipsAndDecodesStrictly rejects.
    const char* data = Q51Resources::getNamedResource("FieldManual_json", size);
    return data != nullptr ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

OstrelManualBook shippedDocument()
{
    const auto book = OstrelManualBook::decode(shippedBytes());
    // A failed decode gives an empty book. Later checks then loop over nothing, so only the
    // strict-decode check reports the failure.
    return book ? *book : OstrelManualBook{};
}

// Every marked-up text of the book, with where it stands.
std::vector<std::pair<std::string, std::string>> allTexts(const OstrelManualBook& book)
{
    // Each text is paired with a label such as "thesis", "group " plus its numeral, or an entry
    // id. The label is used in failure messages.
    std::vector<std::pair<std::string, std::string>> out;
    out.emplace_back("thesis heading", book.thesis.heading);
    for (const auto& p : book.thesis.body)
        out.emplace_back("thesis", p);
    for (const auto& g : book.groups)
    {
        out.emplace_back("group " + g.numeral, g.title);
        for (const auto& e : g.entries)
        {
            out.emplace_back(e.id + " title", e.title);
            for (const auto& p : e.body)
                out.emplace_back(e.id, p);
        }
    }
    return out;
}

std::set<std::string> labelsInBook(const OstrelManualBook& book)
{
    // Labels are upper-cased before they are stored. The panel labels they are checked against are
    // not upper-cased, so those must already be upper-case as written.
    std::set<std::string> labels;
    for (const auto& [where, text] : allTexts(book))
        for (const MarkupRun& r : OstrelManualMarkup::runs(text))
            if (r.kind == MarkupRun::Kind::label)
                labels.insert(manualtext::upperCased(juceString(r.text)).toStdString());
    return labels;
}

TEST(FieldManual, ShipsAndDecodesStrictly)
{
    ASSERT_FALSE(shippedBytes().empty()) << "resources/FieldManual.json is built into the program";
    const auto book = OstrelManualBook::decode(shippedBytes());
    ASSERT_TRUE(book);
    EXPECT_FALSE(book->groups.empty());
    // The shared book must be the decoded one, numbered with phone entries removed. It must not be
    // the fallback, which would mean the shipped text had been replaced.
    EXPECT_TRUE(book->colophon);
    EXPECT_TRUE(book->thesis.line);
    EXPECT_EQ(OstrelManualBook::shared(), book->numbered().withoutPhoneEntries());
    EXPECT_NE(OstrelManualBook::shared(), OstrelManualBook::fallback());
}

TEST(FieldManual, EveryFiguredIdIsAnEntryAndIdsAreUnique)
{
    const auto book = shippedDocument();
    // Counts each id, so a duplicate shows as a count above 1 instead of being lost in a set.
    std::map<std::string, int> ids;
    for (const auto& g : book.groups)
        for (const auto& e : g.entries)
            ++ids[e.id];
    for (const auto& [id, count] : ids)
        EXPECT_EQ(count, 1) << id;
    // Every id the figures use has to name an entry in the book.
    for (const auto& id : manualFigureIDs())
        EXPECT_TRUE(ids.count(id)) << "no entry for the figure " << id;
}

TEST(FieldManual, EveryLinkLandsOnAnEntry)
{
    const auto book = shippedDocument();
    std::set<std::string> ids;
    for (const auto& g : book.groups)
        for (const auto& e : g.entries)
            ids.insert(e.id);
    int links = 0;
    for (const auto& [where, text] : allTexts(book))
        for (const MarkupRun& r : OstrelManualMarkup::runs(text))
            if (r.kind == MarkupRun::Kind::link)
            {
                ++links;
                EXPECT_TRUE(ids.count(r.target)) << where << " links to " << r.target;
                // Each link target must be an entry id and must also produce a non-empty URL.
                EXPECT_FALSE(OstrelManualMarkup::linkURL(r.target).empty()) << where << ": " << r.target;
            }
    // This floor catches a parse that finds no links at all.
    EXPECT_GT(links, 20);
}

TEST(FieldManual, MarkupIsWellFormedAndNoEntryIsForPhonesOnly)
{
    const auto book = shippedDocument();
    for (const auto& [where, text] : allTexts(book))
        for (const MarkupRun& r : OstrelManualMarkup::runs(text))
        {
            // Only plain text runs are checked. A markup token left in one means some markup did
            // not parse.
            if (r.kind != MarkupRun::Kind::text) continue;
            for (const char* token : {"{{", "}}", "[[", "]]", "**"})
                EXPECT_EQ(r.text.find(token), std::string::npos) << where << ": stray " << token;
        }
    for (const auto& g : book.groups)
    {
        EXPECT_FALSE(g.entries.empty()) << g.title;
        for (const auto& e : g.entries)
        {
            EXPECT_FALSE(e.body.empty()) << e.id;
            if (e.where)
            {
                // Compares the first five characters of the folded where field to "phone".
                EXPECT_NE(manualtext::folded(juceString(*e.where)).substring(0, 5), "phone") << e.id;
            }
        }
    }
}

TEST(FieldManual, NamesEverySectionAndControlOfThePanel)
{
    std::set<std::string> wanted;
    // Every section title, fader label, switch label and switch option on the panel has to appear
    // in the book as a label.
    for (const SectionDef& s : panelSections())
    {
        wanted.insert(std::string(s.title));
        for (const SliderDef& f : s.sliders)
            wanted.insert(std::string(f.label));
        for (const SwitchDef& w : s.switches)
        {
            wanted.insert(std::string(w.label));
            for (const auto& option : w.options)
                wanted.insert(std::string(option));
        }
    }
    // The front panel's blocks and controls, the part face's compact panel, chips and drawers, the
    // header, the pattern bar and the overlays, as printed on them.
    for (const char* label : {
             "SPLICE",
             "ARPEGGIO",
             "KEYBOARD",
             "SOUND",
             "WAVE",
             "ECHO",
             "PW",
             "\xE2\x8A\x93",
             "\xE2\x97\xBA",
             "SMP",
             "WOW",
             "GRIT",
             "WNDR",
             "\xE2\x8A\x94",
             "HOLD",
             "SOLO",
             "TYPE",
             "OCT \xE2\x88\x92",
             "OCT +",
             "SCALE",
             "\xE2\x80\xB9",
             "\xE2\x80\xBA",
             "GLIDE",
             "VOL",
             "ON/OFF",
             "UP",
             "U&D",
             "DOWN",
             "TAP",
             "DEST",
             "AMT",
             "CUTOFF",
             "RESO",
             "ATTACK",
             "RELEASE",
             "KEY",
             "ARP",
             "1 OCT",
             "2 OCT",
             "3 OCT",
             "OSC",
             "ENV",
             "Q-51",
             "SYNTH",
             "REST",
             "TEMPO",
             "GATE",
             "PTN",
             "PATCH LIBRARY",
             "SEND ALL",
             "CLOSE",
             "LOAD",
             "\xE2\x9C\x95",
             "USER",
             "BASS",
             "LEAD",
             "PAD",
             "KEYS",
             "SAVE PATCH",
             "PATCH NAME",
             "CANCEL",
             "SAVE",
             "PNG \xE2\x86\x93",
         })
        wanted.insert(label);

    // A label counts as named only if the book marks it as a label run. Plain mentions in the text
    // do not count.
    const auto found = labelsInBook(shippedDocument());
    for (const auto& label : wanted)
        EXPECT_TRUE(found.count(label)) << "the book never names {{" << label << "}}";
}

} // namespace
} // namespace q51
