// The process-wide book: the document built into the program, else one beside the program.
#include <juce_core/juce_core.h>

#include <Q51Resources.h>

#include "ui/manual/OstrelManualBook.h"

namespace q51
{
namespace
{
std::optional<std::string> builtIn()
{
    int size = 0;
    // A null pointer or a negative size counts as no built-in document; otherwise the bytes are
    // copied as they stand.
    if (const char* data = Q51Resources::getNamedResource("FieldManual_json", size);
        data != nullptr && size >= 0)
        return std::string(data, static_cast<std::size_t>(size));
    return std::nullopt;
}

std::optional<std::string> besideProgram()
{
    const auto file =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile("FieldManual.json");
    juce::MemoryBlock bytes;
    // A missing or unreadable sibling file gives no document rather than an error.
    if (!file.existsAsFile() || !file.loadFileAsData(bytes)) return std::nullopt;
    return std::string(static_cast<const char*>(bytes.getData()), bytes.getSize());
}
} // namespace

const OstrelManualBook& OstrelManualBook::shared()
{
    // A function-local static is built once, on the first call; C++ makes that initialisation
    // thread-safe, and every later call returns the same book.
    static const OstrelManualBook book = []
    {
        // The sources are handed to load in this order.
        const Source sources[] = {builtIn, besideProgram};
        return load(sources);
    }();
    return book;
}

} // namespace q51
