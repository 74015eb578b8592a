/*
 * Checks a serialized value tree byte by byte before JUCE's reader is given it. A Reader walks the
 * buffer with one position that only moves forward, and each of its reads first checks how many
 * bytes remain. validTree reads a node's type name, then its properties (a name and a value each,
 * the value through validVar), then its children by recursion, up to kMaxDepth. The first bad
 * count, length, marker or text fails the whole check. isReadableStateBlob is the entry point and
 * also requires the root's type to be "LIRN".
 */
#include "StateBlob.h"

#include "OutsideText.h"

#include <cstdint>
#include <cstring>

namespace lirn
{
namespace
{
// The markers of juce::var's stream format.
enum Marker : uint8_t
{
    kInt = 1,
    kBoolTrue = 2,
    kBoolFalse = 3,
    kDouble = 4,
    kString = 5,
    kInt64 = 6,
    kArray = 7,
    kBinary = 8
};

// The root is depth 0 and a tree fails only when its depth exceeds this, so nine levels of nesting
// pass.
constexpr int kMaxDepth = 8;

class Reader
{
public:
    Reader(const uint8_t* d, size_t n) : data(d), size(n) {}

    // This cannot wrap, because every advance is checked against remaining() first, which keeps
    // pos at or below size.
    size_t remaining() const { return size - pos; }

    bool string(const char** text)
    {
        // The string is read in place up to its NUL, which is consumed; the returned pointer
        // points into data, so it is valid only as long as the buffer is.
        const void* end = std::memchr(data + pos, 0, remaining());
        if (end == nullptr)
            return false;
        if (! isValidUtf8(data + pos,
                          static_cast<size_t>(static_cast<const uint8_t*>(end) - (data + pos))))
            return false;
        *text = reinterpret_cast<const char*>(data + pos);
        pos = static_cast<size_t>(static_cast<const uint8_t*>(end) - data) + 1;
        return true;
    }

    // The same encoding as juce::OutputStream::writeCompressedInt; only non-negative counts
    // that the remaining data could hold are accepted.
    bool count(int64_t* value)
    {
        if (remaining() < 1)
            return false;
        const uint8_t sizeByte = data[pos++];
        const int bytes = sizeByte & 0x7f;
        // More than four length bytes would shift past a uint32.
        if (bytes > 4 || remaining() < static_cast<size_t>(bytes))
            return false;
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<uint32_t>(data[pos++]) << (8 * i);
        // The high bit marks a negative number, which is refused unless the value is zero.
        if ((sizeByte & 0x80) != 0 && v != 0)
            return false;
        *value = v;
        // A count can never exceed the bytes left, since each counted byte or item takes at least
        // one byte. For example, 0x02 0x10 0x27 reads as 10000 and passes only when at least 10000
        // bytes remain.
        return static_cast<uint64_t>(v) <= remaining();
    }

    bool byte(uint8_t* b)
    {
        if (remaining() < 1)
            return false;
        *b = data[pos++];
        return true;
    }

    // Text of n bytes that is valid UTF-8: JUCE's string code reads past the end of text that
    // is not.
    bool text(int64_t n)
    {
        if (n < 0 || static_cast<uint64_t>(n) > remaining() ||
            ! isValidUtf8(data + pos, static_cast<size_t>(n)))
            return false;
        pos += static_cast<size_t>(n);
        return true;
    }

    bool skip(int64_t n)
    {
        if (n < 0 || static_cast<uint64_t>(n) > remaining())
            return false;
        pos += static_cast<size_t>(n);
        return true;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
};

bool validVar(Reader& r)
{
    // numBytes covers the marker and its payload; zero stands for a void value with no marker byte
    // at all.
    int64_t numBytes = 0;
    uint8_t marker = 0;
    if (! r.count(&numBytes))
        return false;
    if (numBytes == 0)
        return true;
    if (! r.byte(&marker))
        return false;
    const int64_t payload = numBytes - 1;
    switch (marker)
    {
        // An int must declare exactly 1 + 4 bytes, so its numBytes is 5.
        case kInt: return payload == 4 && r.skip(4);
        case kInt64:
        case kDouble: return payload == 8 && r.skip(8);
        case kBoolTrue:
        case kBoolFalse: return payload == 0;
        case kArray:
            return false; // never written by us, and its element count is unchecked by JUCE
        case kString: return r.text(payload);
        case kBinary:
        // Binary data and unknown markers are skipped by their declared length, which skip checks
        // against the bytes left.
        default: return r.skip(payload);
    }
}

bool validTree(Reader& r, int depth, bool root)
{
    const char* type = nullptr;
    // The depth test comes first, so recursion stops before any bytes of a node that is too deep
    // are read.
    if (depth > kMaxDepth || ! r.string(&type) || *type == 0)
        return false;
    if (root && std::strcmp(type, "LIRN") != 0)
        return false;
    int64_t numProps = 0;
    if (! r.count(&numProps))
        return false;
    for (int64_t i = 0; i < numProps; ++i)
    {
        const char* name = nullptr;
        // Every property name must be non-empty, like the type name.
        if (! r.string(&name) || *name == 0 || ! validVar(r))
            return false;
    }
    int64_t numChildren = 0;
    if (! r.count(&numChildren))
        return false;
    for (int64_t i = 0; i < numChildren; ++i)
        if (! validTree(r, depth + 1, false))
            return false;
    return true;
}
} // namespace

bool isReadableStateBlob(const void* data, size_t size)
{
    // A null or empty buffer is refused before a Reader is made.
    if (data == nullptr || size == 0)
        return false;
    Reader r(static_cast<const uint8_t*>(data), size);
    return validTree(r, 0, true);
}

} // namespace lirn
