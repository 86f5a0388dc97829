#include "app/SafeFileName.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace q51
{
namespace
{
bool needsEscaping(std::string_view name)
{
    return name == "." || name == ".." || name.find('/') != std::string_view::npos ||
           name.find('\0') != std::string_view::npos;
}

// FNV-1a, 64 bits: the same name always gives the same file.
std::uint64_t nameHash(std::string_view name)
{
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : name)
    {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// A file name the file system takes (at most 240 bytes with `extensionBytes` after it, so the
// hidden temporary file a safe write makes beside it fits the 255 too): a longer one keeps its
// start, cut at a character's boundary, and ends in "~" and a hash of the whole name, so two long
// names that start alike still get files of their own.
std::string fittingFileName(std::string safe, std::string_view name, std::size_t extensionBytes)
{
    constexpr std::size_t nameMax = 240;
    if (safe.size() + extensionBytes <= nameMax) return safe;
    char tail[20];
    std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(nameHash(name)));
    const std::size_t room = nameMax - extensionBytes - std::strlen(tail);
    std::size_t cut = std::min(room, safe.size());
    while (cut > 0 && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) // inside a character
        --cut;
    safe.resize(cut);
    return safe + tail;
}
} // namespace

std::string safeFileName(std::string_view name)
{
    if (!needsEscaping(name)) return std::string(name);
    if (name == "." || name == "..") return name.size() == 1 ? "%2E" : "%2E%2E";
    std::string out;
    out.reserve(name.size() + 8);
    for (char c : name)
    {
        switch (c)
        {
        case '/':
            out += "%2F";
            break;
        case '\0':
            out += "%00";
            break;
        case '%':
            out += "%25";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::filesystem::path fileInFolder(const std::filesystem::path& folder, std::string_view name,
                                   std::string_view extension)
{
    std::string file = fittingFileName(safeFileName(name), name, extension.size());
    file += extension;
    // An extension of our own never holds a separator, but the whole must still be one component.
    if (file == "." || file == ".." || file.empty() || file.find('/') != std::string::npos)
        file = safeFileName(file);
    if (file.empty()) file.push_back('%');
    return folder / file;
}
} // namespace q51
