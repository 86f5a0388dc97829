/*
 * Builds a notice's text by filling its "{}" marks from left to right with the given values,
 * ignoring extra values and leaving unfilled marks in place.
 */
#include "app/Notices.h"

namespace q51
{

std::string noticeText(Notice notice, std::initializer_list<std::string_view> values)
{
    const std::string_view text = noticeText(notice);
    std::string out;
    out.reserve(text.size() + 16);
    auto value = values.begin();
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("{}", from)) != std::string_view::npos && value != values.end();
         from = at + 2, ++value)
    {
        out.append(text.substr(from, at - from));
        out.append(*value);
    }
    out.append(text.substr(from));
    return out;
}

} // namespace q51
