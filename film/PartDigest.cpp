/*
 * Builds a SHA-256 digest incrementally with libavutil. Hash owns the AVSHA context and frees it.
 * add and addFile feed bytes in order, and hex finalises the digest once. If allocation failed,
 * each step skips the hashing.
 */
#include "PartDigest.h"

extern "C"
{
#include <libavutil/mem.h>
#include <libavutil/sha.h>
}

#include <cstdio>
#include <vector>

namespace lirnfilm
{
namespace
{
constexpr int kBits = 256;
constexpr size_t kReadChunk = 1 << 20;
} // namespace

struct PartDigest::Hash
{
    AVSHA* sha = av_sha_alloc();
    ~Hash() { av_free(sha); }
};

PartDigest::PartDigest() : hash(std::make_unique<Hash>())
{
    if (hash->sha != nullptr)
        av_sha_init(hash->sha, kBits);
}

PartDigest::~PartDigest() = default;

void PartDigest::add(const std::string& text)
{
    if (hash->sha != nullptr)
        av_sha_update(hash->sha, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool PartDigest::addFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr)
        return false;
    std::vector<uint8_t> chunk(kReadChunk);
    size_t n = 0;
    // Reads in 1 MiB chunks until fread returns zero, at end of file or on error; ferror tells the
    // two apart.
    while ((n = std::fread(chunk.data(), 1, chunk.size(), file)) > 0)
        if (hash->sha != nullptr)
            av_sha_update(hash->sha, chunk.data(), n);
    const bool whole = std::ferror(file) == 0;
    std::fclose(file);
    return whole;
}

std::string PartDigest::hex()
{
    uint8_t bytes[kBits / 8] = {};
    if (hash->sha != nullptr)
        av_sha_final(hash->sha, bytes);
    std::string text;
    char pair[3];
    for (const auto b : bytes)
    {
        // Each of the 32 bytes becomes two lower-case hex digits, 64 in all; pair holds two
        // characters and the terminator.
        std::snprintf(pair, sizeof(pair), "%02x", b);
        text += pair;
    }
    return text;
}

} // namespace lirnfilm
