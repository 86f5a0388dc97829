/*
 * Turns a state dictionary into a framed byte block and parses it back. encodeState has a Writer
 * emit the dictionary as tagged little-endian values, then wraps that payload in the magic, the
 * version, the length and the checksum. decodeState checks the frame first, then lets a Reader
 * walk the payload, where every length is bounded by the bytes left and nesting by a depth limit.
 * Any failure gives nullopt, never a partial dictionary.
 */
#include "unit/HostStateCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace q51::host
{
namespace
{
// Layout: "Q51S", format version, payload length (u32), payload, CRC-32 of the payload (u32).
// Every number is little-endian. The payload is one dictionary value.
constexpr std::array<std::uint8_t, 4> magic{'Q', '5', '1', 'S'};
constexpr std::uint8_t formatVersion = 1;
// Magic, version byte and u32 length: nine bytes before the payload.
constexpr std::size_t headerSize = magic.size() + 1 + 4;
// Dictionary levels allowed, with the top-level one counting as depth 1; it bounds the recursion
// of dictionaryBody and entry.
constexpr int maxDepth = 32;

enum Tag : std::uint8_t
{
    tagBytes = 'B',
    tagInteger = 'I',
    tagReal = 'F',
    tagString = 'S',
    tagDictionary = 'D',
};

// Computes a byte-at-a-time table CRC; the table is built once, on the first call.
std::uint32_t crc32(std::span<const std::uint8_t> data)
{
    static const auto table = []
    {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (auto b : data)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

class Writer
{
public:
    Bytes out;

    void u8(std::uint8_t v) { out.push_back(v); }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    }
    void u64(std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    }
    void blob(const void* data, std::size_t size)
    {
        u32(std::uint32_t(size));
        const auto* p = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), p, p + size);
    }

    void value(const StateValue& v)
    {
        if (const auto* b = v.bytes())
        {
            u8(tagBytes);
            blob(b->data(), b->size());
        }
        else if (const auto* i = v.integer())
        {
            u8(tagInteger);
            // Integers go out as their two's-complement bit pattern, which the reader turns back
            // with int64_t(v).
            u64(std::uint64_t(*i));
        }
        else if (const auto* r = v.real())
        {
            u8(tagReal);
            // Writes the double's raw bits, so NaN payloads, infinities and negative zero come
            // back exactly.
            u64(std::bit_cast<std::uint64_t>(*r));
        }
        else if (const auto* s = v.string())
        {
            u8(tagString);
            blob(s->data(), s->size());
        }
        else if (const auto* d = v.dictionary())
            dictionary(*d);
    }

    // Writes the tag and the count, then each key as a blob followed by its tagged value in the
    // map's sorted key order, so equal dictionaries encode to equal bytes. Nested dictionaries and
    // the top level share this one layout.
    void dictionary(const StateDictionary& d)
    {
        u8(tagDictionary);
        u32(std::uint32_t(d.size()));
        for (const auto& [key, v] : d)
        {
            blob(key.data(), key.size());
            value(v);
        }
    }
};

class Reader
{
public:
    explicit Reader(std::span<const std::uint8_t> in) : in_(in) {}

    // decodeState requires the payload reader to end exactly here, so bytes after the dictionary
    // reject the block.
    bool atEnd() const { return pos_ == in_.size(); }
    std::size_t remaining() const { return in_.size() - pos_; }

    bool u8(std::uint8_t& v)
    {
        if (remaining() < 1) return false;
        v = in_[pos_++];
        return true;
    }
    bool u32(std::uint32_t& v)
    {
        if (remaining() < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(in_[pos_++]) << (8 * i);
        return true;
    }
    bool u64(std::uint64_t& v)
    {
        if (remaining() < 8) return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= std::uint64_t(in_[pos_++]) << (8 * i);
        return true;
    }
    // A length-prefixed run of bytes, checked against what is left before anything is allocated.
    bool blob(std::span<const std::uint8_t>& v)
    {
        std::uint32_t size = 0;
        if (!u32(size) || size > remaining()) return false;
        v = in_.subspan(pos_, size);
        pos_ += size;
        return true;
    }

    // Reads one tagged value and stores it under `key`; false on any fault, a repeated key
    // included (encodeState never writes one). Values go straight into the map so no temporary
    // optional value is needed.
    bool entry(StateDictionary& d, std::string key, int depth)
    {
        std::uint8_t tag = 0;
        if (!u8(tag)) return false;
        // This is checked before the value is read, so a duplicate fails instead of emplace
        // silently keeping the first value.
        if (d.contains(key)) return false;
        switch (tag)
        {
        case tagBytes:
        case tagString:
        {
            std::span<const std::uint8_t> b;
            if (!blob(b)) return false;
            if (tag == tagBytes)
                d.emplace(std::move(key), Bytes(b.begin(), b.end()));
            else
                d.emplace(std::move(key), std::string(b.begin(), b.end()));
            return true;
        }
        case tagInteger:
        case tagReal:
        {
            std::uint64_t v = 0;
            if (!u64(v)) return false;
            if (tag == tagInteger)
                d.emplace(std::move(key), std::int64_t(v));
            else
                d.emplace(std::move(key), std::bit_cast<double>(v));
            return true;
        }
        case tagDictionary:
        {
            StateDictionary inner;
            if (!dictionaryBody(inner, depth + 1)) return false;
            d.emplace(std::move(key), std::move(inner));
            return true;
        }
        default:
            return false;
        }
    }

    bool dictionaryBody(StateDictionary& d, int depth)
    {
        if (depth > maxDepth) return false;
        std::uint32_t count = 0;
        // Each entry takes at least a key length and a tag: five bytes.
        if (!u32(count) || count > remaining() / 5) return false;
        for (std::uint32_t i = 0; i < count; ++i)
        {
            std::span<const std::uint8_t> key;
            if (!blob(key) || !entry(d, std::string(key.begin(), key.end()), depth)) return false;
        }
        return true;
    }

private:
    std::span<const std::uint8_t> in_;
    std::size_t pos_ = 0;
};
} // namespace

Bytes encodeState(const StateDictionary& state)
{
    Writer payload;
    payload.dictionary(state);

    Writer block;
    block.out.assign(magic.begin(), magic.end());
    block.u8(formatVersion);
    block.u32(std::uint32_t(payload.out.size()));
    block.out.insert(block.out.end(), payload.out.begin(), payload.out.end());
    block.u32(crc32(payload.out));
    return std::move(block.out);
}

std::optional<StateDictionary> decodeState(std::span<const std::uint8_t> bytes)
{
    // The block must hold at least the header and the trailing checksum, 13 bytes, and must start
    // with the magic.
    if (bytes.size() < headerSize + 4 || !std::equal(magic.begin(), magic.end(), bytes.begin()))
        return std::nullopt;
    Reader header(bytes.subspan(magic.size()));
    std::uint8_t version = 0;
    std::uint32_t length = 0;
    // These results go unchecked because the size check above leaves at least five bytes after the
    // magic.
    header.u8(version);
    header.u32(length);
    // The length must cover every byte between header and checksum, so a block with extra or
    // missing bytes fails; a 20-byte block, for example, needs length 7.
    if (version != formatVersion || length != bytes.size() - headerSize - 4) return std::nullopt;

    const auto payload = bytes.subspan(headerSize, length);
    Reader trailer(bytes.subspan(headerSize + length));
    std::uint32_t checksum = 0;
    // The checksum is verified before parsing, so a damaged payload is rejected without being
    // walked.
    if (!trailer.u32(checksum) || checksum != crc32(payload)) return std::nullopt;

    Reader body(payload);
    std::uint8_t tag = 0;
    if (!body.u8(tag) || tag != tagDictionary) return std::nullopt;
    StateDictionary state;
    // The top-level dictionary starts at depth 1 and must consume the payload exactly.
    if (!body.dictionaryBody(state, 1) || !body.atEnd()) return std::nullopt;
    return state;
}

} // namespace q51::host
