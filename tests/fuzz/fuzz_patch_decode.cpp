// Feeds arbitrary bytes to the lenient patch decoders and checks that whatever they accept
// survives a round trip through the JSON form.
#include "core/LenientDecoding.h"
#include "core/Patch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
void require(bool condition)
{
    if (!condition) std::abort();
}

void roundTrips(const q51::Patch& patch)
{
    const auto encoded = patch.encode();
    require(encoded.has_value());
    const auto decoded = q51::Patch::decode(*encoded);
    require(decoded.has_value());
    // operator== compares doubles numerically; a decoded patch holds no NaN.
    require(*decoded == patch);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    if (const auto patch = q51::decodePatchLeniently(text)) roundTrips(*patch);

    if (const auto list = q51::decodePatchList(text))
    {
        for (const auto& patch : *list)
            roundTrips(patch);
        const auto encoded = q51::encodePatchList(*list);
        require(encoded.has_value());
        const auto again = q51::decodePatchList(*encoded);
        require(again.has_value() && *again == *list);
    }

    if (const auto strict = q51::Patch::decode(text)) roundTrips(*strict);
    return 0;
}
