#include "app/SafeFileName.h"

namespace q51
{
namespace
{
bool needsEscaping(std::string_view name)
{
    return name == "." || name == ".." || name.find('/') != std::string_view::npos ||
           name.find('\0') != std::string_view::npos;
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
    std::string file = safeFileName(name);
    file += extension;
    // An extension of our own never holds a separator, but the whole must still be one component.
    if (file == "." || file == ".." || file.empty() || file.find('/') != std::string::npos)
        file = safeFileName(file);
    if (file.empty()) file.push_back('%');
    return folder / file;
}
} // namespace q51
