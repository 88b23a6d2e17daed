// Windows paths: cleanPath is idempotent, never climbs above the root a path starts with
// (a drive "C:", a share "\\server\share", a device "\\?\C:", or a separator) and keeps a
// relative path relative; pathsOverlap is symmetric, sees through cleaning and finds a
// folder in itself and in what holds it; chainsOverlap agrees with it where every folder
// exists under its spelling alone, and finds nothing where none exists; installFolder
// gives a cleaned absolute folder whose last element is Velmora and that the system can
// make and remove again, or nothing.
#include <cctype>

#include "fuzz.h"
#include "paths.h"
#include "unicode.h"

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

// The root the path starts with, spelled as cleaning spells it; empty for a relative path.
// After two separators the next two elements are the root, whatever they hold: a server
// and its share, or a device ("\\?\C:", "\\.\pipe").
std::string rootOf(std::string_view p) {
    if (startsWithDrive(p)) return std::string(p.substr(0, 2));
    if (p.size() >= 2 && sep(p[0]) && sep(p[1])) {
        std::vector<std::string_view> e = elements(p);
        std::string root = "\\\\";
        for (size_t i = 0; i < e.size() && i < 2; i++) root += (i ? "\\" : "") + std::string(e[i]);
        return root;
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
        require(cleanPath(*folder) == *folder, "the installation folder is cleaned", p, *folder);
        const std::string& read = *folder;
        require(!read.starts_with("\\\\?\\") && !read.starts_with("\\\\.\\"), "no device path is accepted", p, read);
        for (std::string_view e : elements(read))
            require(e.back() != '.' && e.back() != ' ' && !isReservedName(e),
                    "no element is a device name or ends in a dot or blank", p, read);
        // The longest name written there: a temporary name beside Velmora.exe.new.
        std::string longest = "\\Velmora.exe.new" + uniqueSuffixOf(UINT32_MAX, UINT64_MAX);
        require(utf16Length(read) + longest.size() < 260, "every name the installer writes fits the classic limit", p,
                read);
    }

    // Device names are refused in any letter case and with any extension.
    std::vector<std::string_view> all = elements(p);
    std::string first(all.empty() ? "" : all[0]), upper = first;
    for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    require(isReservedName(first) == isReservedName(upper), "device names in any letter case", first);
    if (first.find('.') == std::string::npos)
        require(isReservedName(first) == isReservedName(first + ".txt"), "device names with any extension", first);

    // The input cut in two at its first NUL, as two folders to compare.
    std::vector<std::string_view> two = pieces(p, '\0', 2);
    two.resize(2);
    std::string_view a = two[0], b = two[1];
    require(pathsOverlap(a, b) == pathsOverlap(b, a), "pathsOverlap is symmetric", a, b);
    require(pathsOverlap(a, b) == pathsOverlap(cleanPath(a), cleanPath(b)), "pathsOverlap sees through cleaning", a, b);
    if (isAbsolutePath(a)) {
        require(pathsOverlap(a, a), "an absolute folder overlaps itself", a);
        require(pathsOverlap(a, joinPath(a, "Velmora")), "a folder overlaps what lies inside it", a);
    }
    std::vector<std::string> ca = folderChain(a), cb = folderChain(b);
    require(ca.empty() == !isAbsolutePath(cleanPath(a)), "only an absolute path has a chain", a);
    if (!ca.empty()) {
        require(ca.back() == cleanPath(a), "a chain ends in the cleaned path", a, ca.back());
        for (size_t i = 1; i < ca.size(); i++)
            require(ca[i].starts_with(ca[i - 1]) && ca[i].size() > ca[i - 1].size(), "a chain goes down", a, ca[i]);
    }
    // Identities by spelling alone: every folder exists, one per case-folded spelling.
    std::vector<std::string> seen;
    auto keys = [&](const std::vector<std::string>& chain) {
        std::vector<std::optional<FileKey>> out;
        for (const std::string& f : chain) {
            size_t i = 0;
            while (i < seen.size() && !equalFold(seen[i], f)) i++;
            if (i == seen.size()) seen.push_back(f);
            out.push_back(FileKey{0, 0, i + 1}); // an id of 0 would say nothing
        }
        return out;
    };
    auto ka = keys(ca), kb = keys(cb);
    bool byKeys = chainsOverlap(ca, ka, cb, kb);
    require(byKeys == chainsOverlap(cb, kb, ca, ka), "chainsOverlap is symmetric", a, b);
    // A bare "\\server" is a root of its own for the chain, but a prefix of its shares for the text.
    auto bareServer = [](const std::vector<std::string>& c) { return c[0].starts_with("\\\\") && c[0].find('\\', 2) == std::string::npos; };
    if (!ca.empty() && !cb.empty() && !bareServer(ca) && !bareServer(cb))
        require(byKeys == pathsOverlap(a, b), "chainsOverlap by spelling is pathsOverlap", a, b);
    std::vector<std::optional<FileKey>> none(ca.size()), noneB(cb.size());
    require(!chainsOverlap(ca, none, cb, noneB), "nothing existing overlaps nothing", a, b);
    return 0;
}
