#include "assets.h"

#include <string>
#include <vector>

#include "assets_data.h"

namespace {

// Undoes the build's packing (cmake/embed.py). The input is our own build output, but a
// copy that runs past either end stops short rather than reading or writing out of bounds.
std::string unpack(const PackedFile& f) {
    std::string out;
    out.reserve(f.size);
    size_t i = 0;
    while (i < f.packedSize && out.size() < f.size) {
        unsigned t = f.data[i++];
        if (t < 0x80) {
            size_t n = t + 1;
            if (n > f.packedSize - i) break;
            out.append(reinterpret_cast<const char*>(f.data + i), n);
            i += n;
        } else {
            if (f.packedSize - i < 2) break;
            size_t n = (t & 0x7F) + 3, off = f.data[i] | (f.data[i + 1] << 8);
            i += 2;
            if (off == 0 || off > out.size()) break;
            // Byte by byte: a copy may overlap what it is writing (a run).
            for (size_t k = 0; k < n; k++) out.push_back(out[out.size() - off]);
        }
    }
    return out;
}

} // namespace

std::optional<std::string_view> builtinFile(std::string_view name) {
    // Unpacked all at once on first use; the installation worker may be the first user,
    // and a function-local static is initialised once even across threads.
    static const std::vector<std::string> files = [] {
        std::vector<std::string> v;
        for (int i = 0; i < packedFileCount; i++) v.push_back(unpack(packedFiles[i]));
        return v;
    }();
    for (int i = 0; i < packedFileCount; i++)
        if (name == packedFiles[i].name) return std::string_view(files[i]);
    return std::nullopt;
}
