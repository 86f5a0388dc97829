// The book that ships inside the program: it decodes, holds every figured entry, its links land,
// it has no phone-only entries, and it names every section and control of the panel. Its facts
// that the program also holds are read back from the program: the labels it names are printed
// on the panel, the keys it names are in the typing map, the readout ranges it quotes are what
// the readouts print at 0 and 1, the notices it quotes are the program's own and every notice of
// the program's table is in it, the size it gives the face is the size it is laid out at, and the
// folders it names are the ones the program uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <Q51Resources.h>

#include "../app/ControllerFixture.h"
#include "UiTestSupport.h"
#include "app/CloudFiles.h"
#include "app/FaceMode.h"
#include "app/Notices.h"
#include "core/FactoryPatches.h"
#include "core/PanelSections.h"
#include "core/ScaleType.h"
#include "manual/PanelCensus.h"
#include "platform/Folders.h"
#include "ui/display/DisplayReadouts.h"
#include "ui/keyboard/TypingKeys.h"
#include "ui/manual/OstrelManualBook.h"
#include "ui/manual/OstrelManualFigure.h"
#include "ui/manual/OstrelManualMarkup.h"
#include "ui/manual/OstrelManualStyledText.h"
#include "ui/manual/OstrelManualText.h"
#include "ui/overlays/LibraryOverlay.h"
#include "ui/overlays/PatchSheetOverlay.h"
#include "ui/overlays/SaveOverlay.h"
#include "ui/partface/PartFace.h"
#include "ui/partface/PartFaceLayout.h"
#include "ui/partface/PerformanceActions.h"
#include "ui/partface/PerformanceCluster.h"
#include "ui/shell/ContentView.h"
#include "ui/shell/PanelMenu.h"
#include "ui/support/PanelReadout.h"
#include "ui/support/PanelText.h"

namespace q51
{
namespace
{
using MarkupRun = OstrelManualMarkup::Run;

std::string shippedBytes()
{
    int size = 0;
    const char* data = Q51Resources::getNamedResource("FieldManual_json", size);
    return data != nullptr ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

OstrelManualBook shippedDocument()
{
    const auto book = OstrelManualBook::decode(shippedBytes());
    return book ? *book : OstrelManualBook{};
}

// Every marked-up text of the book, with where it stands.
std::vector<std::pair<std::string, std::string>> allTexts(const OstrelManualBook& book)
{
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
    EXPECT_TRUE(book->colophon);
    EXPECT_TRUE(book->thesis.line);
    EXPECT_EQ(OstrelManualBook::shared(), book->numbered().withoutPhoneEntries());
    EXPECT_NE(OstrelManualBook::shared(), OstrelManualBook::fallback());
}

TEST(FieldManual, EveryFiguredIdIsAnEntryAndIdsAreUnique)
{
    const auto book = shippedDocument();
    std::map<std::string, int> ids;
    for (const auto& g : book.groups)
        for (const auto& e : g.entries)
            ++ids[e.id];
    for (const auto& [id, count] : ids)
        EXPECT_EQ(count, 1) << id;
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
                EXPECT_FALSE(OstrelManualMarkup::linkURL(r.target).empty()) << where << ": " << r.target;
            }
    EXPECT_GT(links, 20);
}

TEST(FieldManual, MarkupIsWellFormedAndNoEntryIsForPhonesOnly)
{
    const auto book = shippedDocument();
    for (const auto& [where, text] : allTexts(book))
        for (const MarkupRun& r : OstrelManualMarkup::runs(text))
        {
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
                EXPECT_NE(manualtext::folded(juceString(*e.where)).substring(0, 5), "phone") << e.id;
            }
        }
    }
}

TEST(FieldManual, NamesEverySectionAndControlOfThePanel)
{
    // Sections that no face lays out (the tilt, which the ARP drawer and hosts reach) are left out.
    std::set<std::string_view> laidOut;
    for (const double width : {0.0, 10000.0})
        for (const auto& row : partface::grouping(width))
            laidOut.insert(row.begin(), row.end());
    std::set<std::string> wanted;
    for (const SectionDef& s : panelSections())
    {
        if (!laidOut.count(s.title)) continue;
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
             "CUTOFF",
             "RESO",
             "ATTACK",
             "RELEASE",
             "KEY",
             "ARP",
             "1 OCT",
             "2 OCT",
             "3 OCT",
             "OSC \xC2\xB7 FILTER",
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
             "PNG",
         })
        wanted.insert(label);

    const auto found = labelsInBook(shippedDocument());
    for (const auto& label : wanted)
        EXPECT_TRUE(found.count(label)) << "the book never names {{" << label << "}}";
}

// ---- The book's facts, read back from the program ------------------------------------------------

// What a reader sees of a paragraph: labels in capitals, links by their text.
std::string shown(const std::string& paragraph)
{
    return OstrelManualStyledText::make(paragraph, {}).text.toStdString();
}

const OstrelManualBook::Entry& entryOf(const OstrelManualBook& book, std::string_view id)
{
    for (const auto& g : book.groups)
        for (const auto& e : g.entries)
            if (e.id == id) return e;
    static const OstrelManualBook::Entry none;
    ADD_FAILURE() << "the book has no entry " << id;
    return none;
}

// Everything a reader sees, thesis and entries, one paragraph to a line.
std::string shownBook(const OstrelManualBook& book)
{
    std::string all;
    for (const auto& p : book.thesis.body)
        all += shown(p) + "\n";
    for (const auto& g : book.groups)
        for (const auto& e : g.entries)
            for (const auto& p : e.body)
                all += shown(p) + "\n";
    return all;
}

// The panel in every state the book describes, as a standalone app shows it: the whole face with
// its pattern bar, the overlays (with a saved sound in the library), the menu, and the part face
// wide, narrow (both pages), short, and with each drawer open.
class FieldManualOnThePanel : public test::ControllerTest
{
protected:
    PanelContext context() { return {*controller, main, *standard}; }

    test::PanelCensus census()
    {
        controller = std::make_unique<SynthController>(engine, false, services());
        SynthController& synth = *controller;
        synth.setSaveName("MY SOUND");
        synth.saveCurrentPatch();
        settle();

        test::PanelCensus printed;
        FaceMode face;
        const auto part = [&](int w, int h, auto&& before)
        {
            PartFace view(context());
            view.setVisible(true);
            view.setBounds(0, 0, w, h);
            before(view);
            view.refresh();
            printed.paint(view);
        };
        const auto nothing = [](PartFace&) {};
        const auto tapChip = [](PartFace& view, juce::Component& chip)
        { test::click(view, view.getLocalPoint(&chip, chip.getLocalBounds().getCentre().toFloat())); };
        const auto partFaces = [&]
        {
            part(1000, 700, nothing);
            part(600, 700, nothing);
            part(600, 700, [](PartFace& v) { v.setPartPage(1); });
            part(600, 500, nothing);
            part(1000, 700, [&](PartFace& v) { tapChip(v, v.cluster().arpChip()); });
            part(1000, 700, [&](PartFace& v) { tapChip(v, v.cluster().keyChip()); });
        };
        partFaces();
        for (const auto& entry : PanelMenu(synth, &face, {}).entries())
            printed.addText(entry.text);
        {
            ContentView whole(context(), &face);
            whole.setVisible(true);
            whole.setBounds(0, 0, 1224, 676);
            printed.paint(whole);
            // Words that only a setting shows: the other position of each switch, the arpeggiator
            // and delay switched in, and each scale's name.
            for (const auto& [id, value] : {std::pair{"vcfPol", 1.0},
                                            {"chorus", 3.0},
                                            {"chorusVoice", 1.0},
                                            {"arpOn", 1.0},
                                            {"dlyOn", 1.0},
                                            {"smpOn", 1.0},
                                            {"vcaMode", 1.0},
                                            {"soloOn", 1.0},
                                            {"pwmSrc", 1.0},
                                            {"sawOn", 1.0}})
                synth.setParam(id, value);
            for (const auto& scale : ScaleType::all())
            {
                synth.setKeyScaleName(scale.name);
                whole.sync();
                printed.paint(whole);
            }
            synth.setShowPatternEditor(true);
            whole.sync();
            printed.paint(whole);
            // Each overlay tall enough to show all of its list.
            const auto overlay = [&](auto show, auto get)
            {
                (synth.*show)(true);
                whole.sync();
                if (auto* o = (whole.*get)(); o != nullptr)
                {
                    o->setBounds(0, 0, 1224, 2400);
                    printed.paint(*o);
                }
                else
                    ADD_FAILURE() << "an overlay did not open";
                (synth.*show)(false);
                whole.sync();
            };
            overlay(&SynthController::setShowLibrary, &ContentView::libraryOverlay);
            // The list scrolls: folded, every group's title shows.
            standard->set(LibraryOverlay::foldedKey, SettingsValue(std::string("USER,BASS,LEAD,PAD")));
            overlay(&SynthController::setShowLibrary, &ContentView::libraryOverlay);
            synth.setSaveName({}); // the empty field shows its hint
            overlay(&SynthController::setShowSave, &ContentView::saveOverlay);
            overlay(&SynthController::setShowSheet, &ContentView::sheetOverlay);
            synth.setShowPatternEditor(false);
        }
        partFaces();
        return printed;
    }
};

TEST_F(FieldManualOnThePanel, EveryLabelItNamesIsPrintedOnThePanel)
{
    const auto printed = census();
    const auto labels = labelsInBook(shippedDocument());
    ASSERT_GT(labels.size(), 100u);
    for (const auto& label : labels)
        EXPECT_TRUE(printed.printed(juce::String::fromUTF8(label.c_str())))
            << "{{" << label << "}} is not on the panel";
    // The census itself tells printed from unprinted words.
    EXPECT_FALSE(printed.printed("TILT DEST"));
    EXPECT_FALSE(printed.printed("OSC")) << "only as part of the page chip";
}

// What the typing map does with the key in the place of `usKey` on a US layout.
std::optional<typing::KeyUse> typingUse(char32_t usKey)
{
    return typing::useOf(usKey);
}

TEST(FieldManual, EveryKeyItNamesIsInTheTypingMap)
{
    // The typing entry names keys in strong runs: one run of all the note keys in order, and
    // single keys for the octave and velocity.
    const auto book = shippedDocument();
    const auto& typingEntry = entryOf(book, "typing");
    std::vector<std::string> named;
    for (const auto& p : typingEntry.body)
        for (const MarkupRun& r : OstrelManualMarkup::runs(p))
            if (r.kind == MarkupRun::Kind::strong) named.push_back(r.text);
    ASSERT_EQ(named.size(), 5u);

    const juce::String notes = juce::String::fromUTF8(named[0].c_str());
    juce::StringArray keys;
    keys.addTokens(notes, " ", "");
    ASSERT_EQ(keys.size(), typing::semitoneCount) << "every note key, once";
    for (int i = 0; i < keys.size(); ++i)
    {
        ASSERT_EQ(keys[i].length(), 1) << keys[i];
        const auto use = typingUse(static_cast<char32_t>(keys[i][0]));
        ASSERT_TRUE(use) << keys[i] << " plays nothing";
        EXPECT_EQ(use->action, typing::Action::note) << keys[i];
        EXPECT_EQ(use->semitone, i) << keys[i] << " is the book's note " << i;
    }
    // "z and x shift ... down and up an octave; c and v lower and raise the velocity".
    const std::vector<std::pair<std::string, typing::Action>> said{{named[1], typing::Action::octaveDown},
                                                                   {named[2], typing::Action::octaveUp},
                                                                   {named[3], typing::Action::velocityDown},
                                                                   {named[4], typing::Action::velocityUp}};
    for (const auto& [key, action] : said)
    {
        ASSERT_EQ(key.size(), 1u) << key;
        const auto use = typingUse(static_cast<char32_t>(key[0]));
        ASSERT_TRUE(use) << key << " does nothing";
        EXPECT_EQ(use->action, action) << key;
    }
}

TEST(FieldManual, ReadoutRangesItQuotesAreWhatThePanelPrints)
{
    Patch low, high;
    low.vcfFreq = 0.0;
    high.vcfFreq = 1.0;
    const auto range = [](const std::string& from, const std::string& to) { return from + " to " + to; };
    const std::vector<std::string> printed{
        range(readouts::cutoff(readouts::cutoffHz(low)), readouts::cutoff(readouts::cutoffHz(high))),
        range(readouts::envelope(0.0), readouts::envelope(1.0)),
        range(readouts::echo(true, 0.0), readouts::echo(true, 1.0)),
        range(readouts::tempoScale(0.0), readouts::tempoScale(1.0)),
        range(readouts::tempoBpm(0.0), readouts::tempoBpm(1.0)),
        range(performance::glideDisplay(0.0), performance::glideDisplay(1.0)),
        range(percentReadout(0.0).toStdString(), percentReadout(1.0).toStdString()),
        range(readouts::percent(0.0), readouts::percent(1.0)),
    };
    const std::string book = shownBook(shippedDocument());
    for (const auto& r : printed)
        EXPECT_NE(book.find(r), std::string::npos) << "the book never quotes " << r;

    // And every range the book quotes in the readouts' own form is one of them.
    const std::regex quoted(R"(((A )?[0-9]+(\.[0-9]+)? (HZ|KHZ|MS|S|BPM)|OFF|[0-9]+\.[0-9]+) to )"
                            R"(((A )?[0-9]+(\.[0-9]+)? (HZ|KHZ|MS|S|BPM)|[0-9]+\.[0-9]+))");
    int seen = 0;
    for (auto it = std::sregex_iterator(book.begin(), book.end(), quoted); it != std::sregex_iterator();
         ++it, ++seen)
        EXPECT_NE(std::find(printed.begin(), printed.end(), it->str()), printed.end())
            << "the book quotes \"" << it->str() << "\", which no readout prints";
    EXPECT_GE(seen, 6);
}

TEST_F(FieldManualOnThePanel, TheSizeItGivesTheFaceIsTheSizeItIsLaidOutAt)
{
    controller = std::make_unique<SynthController>(engine, false, services());
    FaceMode face;
    ContentView whole(context(), &face);
    const int plain = whole.wholeFaceHeight();
    controller->setShowPatternEditor(true);
    whole.sync();
    const int withBar = whole.wholeFaceHeight();
    ASSERT_GT(withBar, plain);
    const std::string said = "laid out " + std::to_string(ContentView::wholeWidth) + " points wide and " +
                             std::to_string(plain) + " high (" + std::to_string(withBar) +
                             " high while the pattern bar is open)";
    const auto book = shippedDocument();
    const auto& layout = entryOf(book, "layout");
    ASSERT_FALSE(layout.body.empty());
    EXPECT_NE(shown(layout.body[0]).find(said), std::string::npos)
        << "the book should say \"" << said << "\"";
}

// Runs of capitals that read as a message: at least three words of two or more capital letters,
// between blanks, with the digits, colons, dashes and middle dots that messages hold.
std::vector<std::string> messageLikeRuns(const std::string& text)
{
    static const std::regex run(
        R"([A-Z0-9][A-Z0-9:'\-]*(?: (?:[A-Z0-9][A-Z0-9:'\-]*|\xC2\xB7|\xE2\x80\x94))+)");
    static const std::regex word(R"((^| )[A-Z]{2,}:?(?= |$))");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), run); it != std::sregex_iterator(); ++it)
    {
        const std::string found = it->str();
        const auto words = std::distance(std::sregex_iterator(found.begin(), found.end(), word), {});
        if (words >= 3) out.push_back(found);
    }
    return out;
}

// A notice of the table as a regular expression: its text as written, each "{}" standing for
// any run of characters (a slot name, a count, a path, a query).
std::regex noticePattern(std::string_view text)
{
    std::string pattern;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        if (text.substr(i, 2) == "{}")
        {
            pattern += "(.+?)";
            ++i;
            continue;
        }
        if (std::string_view(R"(\^$.|?*+()[]{})").find(text[i]) != std::string_view::npos) pattern += '\\';
        pattern += text[i];
    }
    return std::regex(pattern);
}

TEST(FieldManual, EveryNoticeOfTheProgramIsInTheBook)
{
    const std::string book = shownBook(shippedDocument());
    for (const NoticeText& row : noticeTable)
        EXPECT_TRUE(std::regex_search(book, noticePattern(row.text)))
            << "the book never quotes the notice \"" << row.text << "\" (Notice #"
            << static_cast<int>(row.notice) << " of app/Notices.h)";
}

TEST(FieldManual, EveryNoticeItQuotesIsTheProgramsOwn)
{
    // Every run of capitals in the book's own text that reads as a message is something the
    // program prints: a notice of the table, a sound's or a scale's name, a cloud file's name. A
    // comma ends a run, so each part of a notice between commas counts too, and so does a notice's
    // words before what is filled in ("NOTHING IN THE BOOK SAYS" before a quoted query).
    std::vector<std::regex> notices;
    std::set<std::string> names;
    for (const NoticeText& row : noticeTable)
    {
        const std::string_view text = row.text;
        notices.push_back(noticePattern(text));
        if (const auto fill = text.find(" {}"); fill != std::string_view::npos && fill > 0)
            names.insert(std::string(text.substr(0, fill)));
        else if (const auto quoted = text.find(" \u201C{}"); quoted != std::string_view::npos)
            names.insert(std::string(text.substr(0, quoted)));
        std::size_t from = 0;
        for (std::size_t comma; (comma = text.find(", ", from)) != std::string_view::npos; from = comma + 2)
            notices.push_back(noticePattern(text.substr(from, comma - from)));
        if (from > 0) notices.push_back(noticePattern(text.substr(from)));
    }
    names.insert(Patch().name);
    for (const auto& patch : factoryPatches().patches)
        names.insert(patch.name);
    for (const auto& scale : ScaleType::all())
        names.insert(std::string(scale.name));
    const std::string cloudFile = cloud::exportFileName("LUSH STRINGS");
    names.insert(cloudFile.substr(0, cloudFile.rfind('.')));
    const auto printed = [&](const std::string& run)
    {
        return names.count(run) > 0 ||
               std::any_of(notices.begin(), notices.end(),
                           [&](const std::regex& r) { return std::regex_match(run, r); });
    };
    int quoted = 0;
    for (const auto& [where, markup] : allTexts(shippedDocument()))
        for (const MarkupRun& r : OstrelManualMarkup::runs(markup))
        {
            if (r.kind == MarkupRun::Kind::label) continue; // labels are checked against the panel
            for (const auto& run : messageLikeRuns(r.text))
            {
                ++quoted;
                EXPECT_TRUE(printed(run))
                    << where << " quotes \"" << run << "\", which the program never prints";
            }
        }
    EXPECT_GT(quoted, 20);
    // The check itself tells a notice from a near miss.
    EXPECT_TRUE(printed("SENT 3 \u00B7 2 ALREADY THERE"));
    EXPECT_FALSE(printed("SENT 3 \u00B7 2 ALREADY HERE"));
    EXPECT_FALSE(printed("NOT A MIDI FILE AT ALL"));
}

// The notices with something filled in read as the program fills them.
TEST(FieldManual, NoticesFillInWhatTheyName)
{
    EXPECT_EQ(noticeText(Notice::patternPlaced, {"P3"}), "PATTERN IN P3");
    EXPECT_EQ(noticeText(Notice::sentAlreadyThere, {"3", "2"}), "SENT 3 \u00B7 2 ALREADY THERE");
    EXPECT_EQ(cloud::sendAllSummary({3, 0, 2}), "SENT 3 \u00B7 2 ALREADY THERE");
    EXPECT_EQ(cloud::sendAllSummary({0, 0, 5}), "ALL 5 ALREADY ON THE SHELF");
    EXPECT_EQ(cloud::sendAllSummary({2, 1, 0}), "SENT 2 \u00B7 1 FAILED");
    EXPECT_EQ(noticeText(Notice::notAMidiFile, {"unused"}), "NOT A MIDI FILE");
    EXPECT_EQ(noticeText(Notice::sentSomeFailed, {"4"}), "SENT 4 \u00B7 {} FAILED")
        << "a value missing stays as {}";
}

// Sets environment variables for a test and puts back what was there.
class Environment
{
public:
    ~Environment()
    {
        for (const auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    }
    void set(const std::string& name, const char* value)
    {
        if (!saved_.count(name))
        {
            const char* now = std::getenv(name.c_str());
            saved_[name] = now ? std::optional<std::string>(now) : std::nullopt;
        }
        value ? ::setenv(name.c_str(), value, 1) : ::unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(FieldManual, FoldersItNamesAreTheOnesTheProgramUses)
{
    // The book writes folders as ~/… and $VARIABLE/…; each stands for a value given here.
    const std::map<std::string, std::string> values{{"~", "/user"},
                                                    {"$Q51_HOME", "/q51home"},
                                                    {"$XDG_DATA_HOME", "/xdgdata"},
                                                    {"$XDG_CONFIG_HOME", "/xdgconfig"}};
    const std::regex folder(R"((~|\$[A-Z0-9_]+)((/[A-Za-z0-9._-]*[A-Za-z0-9_-])*))");
    const auto named = [&](const std::string& paragraph)
    {
        std::vector<std::string> out;
        const std::string text = shown(paragraph);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), folder); it != std::sregex_iterator();
             ++it)
        {
            const auto base = values.find((*it)[1].str());
            out.push_back(base != values.end() ? base->second + (*it)[2].str() : it->str());
        }
        return out;
    };
    // The program's folder under each setting, in the order in which one overrides the next.
    const auto inOrder = [&](auto folderOf)
    {
        Environment env;
        env.set("HOME", values.at("~").c_str());
        env.set("Q51_HOME", values.at("$Q51_HOME").c_str());
        env.set("XDG_DATA_HOME", values.at("$XDG_DATA_HOME").c_str());
        env.set("XDG_CONFIG_HOME", values.at("$XDG_CONFIG_HOME").c_str());
        std::vector<std::string> out{folderOf().string()};
        env.set("Q51_HOME", nullptr);
        out.push_back(folderOf().string());
        env.set("XDG_DATA_HOME", nullptr);
        env.set("XDG_CONFIG_HOME", nullptr);
        out.push_back(folderOf().string());
        return out;
    };

    const auto book = shippedDocument();
    const auto& files = entryOf(book, "files");
    ASSERT_GE(files.body.size(), 2u);
    EXPECT_EQ(named(files.body[0]), inOrder([] { return folders::home(); })) << shown(files.body[0]);
    ASSERT_EQ(shown(files.body[1]).rfind("Settings", 0), 0u);
    EXPECT_EQ(named(files.body[1]), inOrder([] { return folders::config(); })) << shown(files.body[1]);
}

} // namespace
} // namespace q51
