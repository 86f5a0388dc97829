/*
 * Pins down the manual's inline markup. runs() splits text into plain, label, strong and link
 * runs, and linkURL turns a link target into an in-book URL. The helpers build the expected runs,
 * and only links carry a target.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/manual/OstrelManualMarkup.h"

namespace q51
{
namespace
{
using Run = OstrelManualMarkup::Run;
using Kind = Run::Kind;

Run text(std::string s)
{
    return {Kind::text, std::move(s), {}};
}
Run label(std::string s)
{
    return {Kind::label, std::move(s), {}};
}
Run link(std::string target, std::string s)
{
    return {Kind::link, std::move(s), std::move(target)};
}
Run strong(std::string s)
{
    return {Kind::strong, std::move(s), {}};
}

TEST(OstrelManualMarkup, SplitsIntoRuns)
{
    struct Case
    {
        std::string markup;
        std::vector<OstrelManualMarkup::Run> runs;
    };
    // Markers do not nest, so markup inside a label or strong span stays literal, and a link
    // splits only at its first bar. An empty span, an unclosed opener, a line break inside a span,
    // a link without a target or bar, and the other malformed spans all fall back to plain text.
    const std::vector<Case> cases{
        {"", {}},
        {"plain words", {text("plain words")}},
        {"{{FREQ}} first", {label("FREQ"), text(" first")}},
        {"last **bold**", {text("last "), strong("bold")}},
        {"{{A}}{{B}}", {label("A"), label("B")}},
        {"see [[hpf|the switch]].", {text("see "), link("hpf", "the switch"), text(".")}},
        {"[[a|b|c]]", {link("a", "b|c")}},
        {"{{x**y**}}", {label("x**y**")}},
        {"**[[a|b]]**", {strong("[[a|b]]")}},
        {"{{}}", {text("{{}}")}},
        {"{{}}}", {label("}")}},
        {"a ** b", {text("a ** b")}},
        {"****", {text("****")}},
        {"*****", {strong("*")}},
        {"[[no bar]]", {text("[[no bar]]")}},
        {"[[|text]]", {text("[[|text]]")}},
        {"[[a]b|c]]", {text("[[a]b|c]]")}},
        {"{{split\nlabel}}", {text("{{split\nlabel}}")}},
        {"**a\r\nb**", {text("**a\r\nb**")}},
        {"[[t|a\xE2\x80\xA8 b]]", {text("[[t|a\xE2\x80\xA8 b]]")}},
        {"{{C\xE2\x99\xAF}} key", {label("C\xE2\x99\xAF"), text(" key")}},
        {"{{a}} {{b", {label("a"), text(" {{b")}},
        {"[[https://x.org|web]]", {link("https://x.org", "web")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OstrelManualMarkup::runs(c.markup), c.runs) << c.markup;
}

TEST(OstrelManualMarkup, LinkTargetsWithAColonOrOddCharactersMakeNoURL)
{
    EXPECT_EQ(OstrelManualMarkup::linkURL("signal-path"), "ostrelmanual://signal-path");
    EXPECT_EQ(OstrelManualMarkup::linkURL("https://example.org"), "");
    EXPECT_EQ(OstrelManualMarkup::linkURL("a:b"), "");
    EXPECT_EQ(OstrelManualMarkup::linkURL("two words"), "");
    EXPECT_EQ(OstrelManualMarkup::linkURL(""), "");
}

} // namespace
} // namespace q51
