#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace q51
{

// The manual's inline markup, in paragraphs and titles of the book:
//   {{LABEL}}        a name as printed on the panel
//   [[target|text]]  a link to the entry with id `target`
//   **text**         strong text
// At each position a label is tried first, then a link, then strong text; contents are taken
// literally (no nesting). Label and strong contents, and a link's text, end at the first closing
// pair and never span a line break; a link's target is everything up to the first "|" and may
// hold neither "|" nor "]". Anything else, unbalanced or empty markup included, is plain text.
struct OstrelManualMarkup
{
    struct Run
    {
        enum class Kind
        {
            text,
            label,
            link,
            strong
        };
        Kind kind = Kind::text;
        std::string text;   // the shown text (a label's before uppercasing)
        std::string target; // links only

        bool operator==(const Run&) const = default;
    };

    // The runs of `markup` in reading order; never an empty text run.
    static std::vector<Run> runs(std::string_view markup);

    // The link URL of a target: "ostrelmanual://" + target, or empty when the target holds a colon
    // or a character a URL's host can't carry; such a link is shown as plain text.
    static std::string linkURL(std::string_view target);
    static constexpr std::string_view scheme = "ostrelmanual";
};

} // namespace q51
