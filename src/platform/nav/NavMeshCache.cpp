/*
 * Stores mesh bytes behind a fixed header and hands them back only if every check against that
 * header passes. write() fills the header from the payload, puts both in a temporary sibling file
 * and renames it over the target. read() checks magic and format, then settings hash, file length
 * and checksum, and returns the first mismatch as its reason. Both rely on the same Header layout
 * and hashBytes(), so changing either calls for a new kFormat.
 */
#include "platform/nav/NavMeshCache.h"

#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/core/Paths.h"

namespace zt::navcache {

namespace {
constexpr char kMagic[4] = {'Z', 'N', 'A', 'V'};
constexpr uint32_t kFormat = 1;

// Written and read as raw memory in the machine's own byte order. The fields add up to 32 bytes
// without padding, so reordering or resizing one changes the file format.
struct Header {
    char magic[4];
    uint32_t format;
    uint64_t settingsHash;
    uint64_t size;
    uint64_t checksum;
};
}  // namespace

uint64_t hashBytes(const void* data, std::size_t size, uint64_t seed) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    uint64_t h = seed;
    for (std::size_t i = 0; i < size; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

Result<std::vector<uint8_t>> read(const std::filesystem::path& file, uint64_t settingsHash) {
    using Bytes = Result<std::vector<uint8_t>>;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Bytes::failure(kNoCacheFile);
    }
    Header header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        std::memcmp(header.magic, kMagic, 4) != 0 || header.format != kFormat) {
        return Bytes::failure("not a navigation cache file of this version");
    }
    if (header.settingsHash != settingsHash) {
        return Bytes::failure("built with other settings");
    }
    std::error_code ec;
    const auto fileSize = std::filesystem::file_size(file, ec);
    // Checked before the buffer is allocated, so a damaged size cannot ask for a huge one. A size
    // of 100 needs a file of exactly 132 bytes; extra trailing bytes fail too.
    if (ec || fileSize != sizeof(Header) + header.size) {
        return Bytes::failure("truncated");
    }
    std::vector<uint8_t> bytes(header.size);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())) ||
        hashBytes(bytes.data(), bytes.size()) != header.checksum) {
        return Bytes::failure("checksum mismatch");
    }
    return bytes;
}

bool write(const std::filesystem::path& file, uint64_t settingsHash, const std::vector<uint8_t>& bytes,
           std::string* why) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        if (why) *why = "cannot create " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    Header header{};
    std::memcpy(header.magic, kMagic, 4);
    header.format = kFormat;
    header.settingsHash = settingsHash;
    header.size = bytes.size();
    header.checksum = hashBytes(bytes.data(), bytes.size());
    const std::filesystem::path temp = paths::temporarySibling(file);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open or write leaves the stream in a failed state, so this one test covers them
        // all.
        if (!out.flush()) {
            if (why) *why = "cannot write " + temp.string();
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        if (why) *why = "cannot replace " + file.string() + ": " + ec.message();
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace zt::navcache
