#pragma once

#include <memory>
#include <string>

namespace lirnfilm
{

/** A SHA-256 digest of what shapes a film, so the parts of one film know each other. */
class PartDigest
{
public:
    PartDigest();
    ~PartDigest();
    PartDigest(const PartDigest&) = delete;
    PartDigest& operator=(const PartDigest&) = delete;

    void add(const std::string& text);
    /** Adds the file's bytes; false when it cannot be read to its end. */
    bool addFile(const std::string& path);
    /** The digest in lower-case hexadecimal; the object is spent. */
    std::string hex();

private:
    struct Hash;
    std::unique_ptr<Hash> hash;
};

} // namespace lirnfilm
