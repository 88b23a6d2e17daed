// Windows paths: cleanPath is idempotent, never climbs above the root a path starts with
// (a drive "C:", a share "\\server\share", "\\?\C:", or a leading separator) and keeps a
// relative path relative; installFolder gives an absolute folder whose last element is
// Velmora, or nothing.
#include "fuzz.h"
#include "strutil.h"

namespace {

bool sep(char c) { return c == '\\' || c == '/'; }
bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool startsWithDrive(std::string_view p) { return p.size() >= 2 && letter(p[0]) && p[1] == ':'; }

// The elements of a path, at either separator, empty ones skipped.
std::vector<std::string_view> elements(std::string_view p) {
    std::vector<std::string_view> out;
    for (std::string_view e : pieces(p, '\\', SIZE_MAX))
        for (std::string_view f : pieces(e, '/', SIZE_MAX))
            if (!f.empty()) out.push_back(f);
    return out;
}

bool ordinaryName(std::string_view e) { return !e.empty() && e != "." && e != ".." && e != "?"; }

// The root the path starts with, spelled as cleaning spells it; empty for a relative path.
std::string rootOf(std::string_view p) {
    if (startsWithDrive(p)) return std::string(p.substr(0, 2));
    if (p.size() >= 2 && sep(p[0]) && sep(p[1])) {
        std::vector<std::string_view> e = elements(p);
        if (e.size() >= 2 && e[0] == "?" && startsWithDrive(e[1]) && e[1].size() == 2)
            return "\\\\?\\" + std::string(e[1]);
        if (e.size() >= 2 && ordinaryName(e[0]) && ordinaryName(e[1]) && !startsWithDrive(e[0]))
            return "\\\\" + std::string(e[0]) + "\\" + std::string(e[1]);
        return "\\\\";
    }
    if (!p.empty() && sep(p[0])) return "\\";
    return "";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view p = asText(data, size);
    std::string clean = cleanPath(p);
    require(cleanPath(clean) == clean, "cleanPath is idempotent", p, clean);

    std::string root = rootOf(p);
    if (!root.empty()) {
        require(std::string_view(clean).starts_with(root), "cleanPath keeps the root", p, clean);
        for (std::string_view e : elements(std::string_view(clean).substr(root.size())))
            require(e != "..", "cleanPath never climbs above the root", p, clean);
    } else {
        require(!startsWithDrive(clean) && (clean.empty() || !sep(clean[0])), "cleanPath keeps a relative path relative",
                p, clean);
    }

    if (auto folder = installFolder(p)) {
        require(isAbsolutePath(*folder), "the installation folder is absolute", p, *folder);
        require(equalFold(baseName(*folder), "Velmora"), "the installation folder ends in Velmora", p, *folder);
    }
    return 0;
}
