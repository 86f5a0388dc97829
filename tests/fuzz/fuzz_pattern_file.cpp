// Feeds arbitrary bytes to the MIDI pattern reader and checks what it promises its caller.
#include "app/OstrelPatternFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

namespace
{
using namespace q51::OstrelPatternFile;

void require(bool condition)
{
    if (!condition) std::abort();
}

// Aborts unless the pattern keeps the reader's promises: a name, a positive tempo, at least one
// bar, and notes sorted by step with no two sharing both step and key, each step inside bars × 16,
// so with 2 bars every step lies in 0..31.
void check(const Pattern& p)
{
    require(!p.name.empty());
    require(p.bpm > 0.0);
    require(p.bars >= 1);
    for (std::size_t i = 0; i < p.notes.size(); ++i)
    {
        const Note& n = p.notes[i];
        require(n.velocity >= 1 && n.velocity <= 127);
        require(n.length >= 1);
        require(n.step >= 0 && n.step < p.bars * 16);
        require(n.key >= 0 && n.key <= 255);
        if (i > 0)
        {
            const Note& prev = p.notes[i - 1];
            require(prev.step <= n.step);
            require(!(prev.step == n.step && prev.key == n.key));
        }
    }
    require(!p.key || (p.key->tonic >= 0 && p.key->tonic < 12));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto pattern = read(bytes)) check(*pattern);

    // The input also serves as the fallback name and as text for the name parsers.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Header header = parseHeader(text);
    require(!header.bpm || (*header.bpm >= 20 && *header.bpm <= 400));
    if (const auto key = parseKeyName(text)) require(key->tonic >= 0 && key->tonic < 12);
    // Only inputs of at least 14 bytes take the second read, which passes at most the first 64
    // bytes as the name and asks for the lead role, which the pattern it returns must keep.
    if (size >= 14)
        if (const auto pattern = read(bytes, text.substr(0, 64), Role::lead))
        {
            check(*pattern);
            require(pattern->role == Role::lead);
        }
    return 0;
}
