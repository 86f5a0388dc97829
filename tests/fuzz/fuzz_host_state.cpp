// Feeds arbitrary bytes to the reader of the state a host keeps in its project file. Random bytes
// would fail the checksum and test nothing past it, so the mutator mends the frame around what it
// mutated (magic, version, length, CRC-32) most of the time and the dictionary reader sees the
// mutations. Checks that whatever decodes encodes to a block that decodes to the same encoding, and
// that a damaged checksum is always refused.
#include "unit/HostStateCodec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace
{
void require(bool condition)
{
    if (!condition) std::abort();
}

// The frame: "Q51S", version 1, payload length (u32 LE), payload, CRC-32 of the payload (u32 LE).
constexpr std::size_t headerSize = 9;
constexpr std::size_t frameSize = headerSize + 4;

// The standard reflected CRC-32 (polynomial 0xEDB88320), written here from its definition so the
// fuzzer does not take the codec's word for it.
std::uint32_t crc32(std::span<const std::uint8_t> data)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (const auto byte : data)
    {
        c ^= byte;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c ^ 0xFFFFFFFFu;
}

void putU32(std::uint8_t* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = std::uint8_t(v >> (8 * i));
}

// Makes the bytes a well-framed block around whatever lies between header and checksum.
void mendFrame(std::uint8_t* data, std::size_t size)
{
    if (size < frameSize) return;
    constexpr std::array<std::uint8_t, 5> head{'Q', '5', '1', 'S', 1};
    for (std::size_t i = 0; i < head.size(); ++i)
        data[i] = head[i];
    const std::size_t length = size - frameSize;
    putU32(data + 5, std::uint32_t(length));
    putU32(data + headerSize + length, crc32({data + headerSize, length}));
}
} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                                               unsigned int seed)
{
    size = LLVMFuzzerMutate(data, size, maxSize);
    // One mutation in eight keeps its broken frame, so the frame checks stay covered too.
    if (seed % 8 != 0) mendFrame(data, size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const auto state = q51::host::decodeState(bytes);
    if (!state) return 0;

    // Decoding proved the frame sound; any other checksum must be refused.
    q51::host::Bytes damaged(bytes.begin(), bytes.end());
    damaged[size - 1 - (size % 4)] ^= std::uint8_t(1u << (size % 8));
    require(!q51::host::decodeState(damaged));

    // The encoding of what was read is canonical: it reads back to itself byte for byte (bytes
    // compare where values would not: a NaN real is unequal to itself).
    const auto encoded = q51::host::encodeState(*state);
    const auto again = q51::host::decodeState(encoded);
    require(again.has_value());
    require(q51::host::encodeState(*again) == encoded);
    return 0;
}
