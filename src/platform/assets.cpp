#include "assets.h"

#include <windows.h>

#include <cstdint>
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

std::string_view resource(LPCWSTR type, unsigned id) {
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC r = FindResourceW(self, MAKEINTRESOURCEW(id), type);
    HGLOBAL h = r ? LoadResource(self, r) : nullptr;
    if (!h) return {};
    return {static_cast<const char*>(LockResource(h)), SizeofResource(self, r)};
}

unsigned le16(std::string_view s, size_t at) {
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}

// The icon file holds the very images of the executable's icon group 1, in the same
// order, so it is put back together from the resources instead of being carried twice.
// A group entry is the file's directory entry with a two-byte image id in place of the
// four-byte offset; the images follow the directory one after the other.
std::string iconFile() {
    std::string_view group = resource(RT_GROUP_ICON, 1);
    if (group.size() < 6) return {};
    size_t count = le16(group, 4);
    if (group.size() < 6 + 14 * count) return {};
    std::string out(group.substr(0, 6)), images;
    uint32_t offset = static_cast<uint32_t>(6 + 16 * count);
    for (size_t i = 0; i < count; i++) {
        std::string_view entry = group.substr(6 + 14 * i, 14);
        std::string_view image = resource(RT_ICON, le16(entry, 12));
        if (image.empty()) return {};
        out += entry.substr(0, 12);
        for (int k = 0; k < 4; k++) out += static_cast<char>(offset >> 8 * k);
        offset += static_cast<uint32_t>(image.size());
        images += image;
    }
    return out + images;
}

const std::string_view iconName = "assets/Velmora.ico";

// Made all at once on first use. The installation worker may be the first user, so the
// making goes through the system's one-time initialisation (a function-local static
// would need the compiler's guard, and with it a threads library).
std::vector<std::string> files; // the packed files in table order, then the icon file
INIT_ONCE made = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK makeFiles(PINIT_ONCE, PVOID, PVOID*) {
    for (int i = 0; i < packedFileCount; i++) files.push_back(unpack(packedFiles[i]));
    files.push_back(iconFile());
    return TRUE;
}

} // namespace

std::optional<std::string_view> builtinFile(std::string_view name) {
    InitOnceExecuteOnce(&made, makeFiles, nullptr, nullptr);
    if (name == iconName) {
        if (files.back().empty()) return std::nullopt;
        return std::string_view(files.back());
    }
    for (int i = 0; i < packedFileCount; i++)
        if (name == packedFiles[i].name) return std::string_view(files[i]);
    return std::nullopt;
}
