#include "paths.h"

#include <algorithm>
#include <vector>

#include "unicode.h"

namespace {

bool isSep(char c) { return c == '\\' || c == '/'; }

bool hasDrive(std::string_view p) {
    return p.size() >= 2 && p[1] == ':' &&
           ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
}

// Splits at separators, skipping empty elements.
std::vector<std::string_view> elements(std::string_view p) {
    std::vector<std::string_view> out;
    while (!p.empty()) {
        size_t n = 0;
        while (n < p.size() && !isSep(p[n])) n++;
        if (n) out.push_back(p.substr(0, n));
        p.remove_prefix(n < p.size() ? n + 1 : n);
    }
    return out;
}

} // namespace

std::string cleanPath(std::string_view p) {
    // The root is what ".." can never climb past: "X:\", "X:", "\", a server's share
    // ("\\server\share") or a device ("\\?\C:", "\\.\pipe"). A drive counts only at
    // the very start, so a relative path stays relative however it is cleaned.
    std::string prefix;
    bool relative = false, shareRoot = false;
    std::vector<std::string_view> rest;
    if (p.size() >= 2 && isSep(p[0]) && isSep(p[1])) {
        rest = elements(p.substr(2));
        prefix = "\\\\";
        size_t rootParts = std::min<size_t>(2, rest.size());
        for (size_t i = 0; i < rootParts; i++) {
            if (i) prefix += '\\';
            prefix += rest[i];
        }
        rest.erase(rest.begin(), rest.begin() + rootParts);
        shareRoot = rootParts > 0;
    } else if (hasDrive(p)) {
        prefix = p.substr(0, 2);
        if (p.size() > 2 && isSep(p[2])) prefix += '\\';
        rest = elements(p.substr(2));
    } else if (!p.empty() && isSep(p[0])) {
        prefix = "\\";
        rest = elements(p);
    } else {
        relative = true;
        rest = elements(p);
    }
    std::vector<std::string_view> parts;
    for (std::string_view part : rest) {
        if (part == ".") continue;
        if (part == "..") {
            if (!parts.empty() && parts.back() != "..") parts.pop_back();
            else if (relative) parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    // "a\..\C:\x" must not turn into the drive path "C:\x".
    if (relative && !parts.empty() && hasDrive(parts[0])) prefix = ".\\";
    std::string out = prefix;
    for (size_t i = 0; i < parts.size(); i++) {
        if (i || shareRoot) out += '\\';
        out += parts[i];
    }
    return out;
}

std::string joinPath(std::string_view a, std::string_view b) {
    if (a.empty()) return cleanPath(b);
    if (b.empty()) return cleanPath(a);
    std::string s(a);
    s += '\\';
    s += b;
    return cleanPath(s);
}

std::string_view baseName(std::string_view p) {
    while (!p.empty() && isSep(p.back())) p.remove_suffix(1);
    size_t start = hasDrive(p) ? 2 : 0;
    for (size_t i = p.size(); i > start; i--)
        if (isSep(p[i - 1])) return p.substr(i);
    return p.substr(start);
}

std::string_view dirName(std::string_view p) {
    std::string_view base = baseName(p);
    size_t end = base.data() - p.data();
    // Keep the separator of a root ("C:\", "\") but drop the one before the name.
    if (end > 1 && isSep(p[end - 1]) && !(end == 3 && hasDrive(p))) end--;
    return p.substr(0, end);
}

bool isAbsolutePath(std::string_view p) {
    if (p.size() >= 2 && isSep(p[0]) && isSep(p[1])) return true;
    return p.size() >= 3 && hasDrive(p) && isSep(p[2]);
}

bool isDevicePath(std::string_view p) { return p.starts_with("\\\\?\\") || p.starts_with("\\\\.\\"); }

bool isReservedName(std::string_view element) {
    // The system reads the name up to its first dot, blanks before the dot ignored.
    std::string_view stem = element.substr(0, element.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
    for (const char* name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (equalFold(stem, name)) return true;
    if (stem.size() < 4) return false;
    std::string_view head = stem.substr(0, 3), tail = stem.substr(3);
    if (!equalFold(head, "COM") && !equalFold(head, "LPT")) return false;
    return (tail.size() == 1 && tail[0] >= '0' && tail[0] <= '9') || tail == "¹" || tail == "²" || tail == "³";
}

bool pathsOverlap(std::string_view a, std::string_view b) {
    std::string ca = cleanPath(a), cb = cleanPath(b);
    if (ca.empty() || cb.empty()) return false;
    auto ea = elements(ca), eb = elements(cb);
    // "\\srv\x", "\srv\x" and "srv\x" share their elements but not their roots.
    auto lead = [](std::string_view s) { return !isSep(s[0]) ? 0 : s.size() > 1 && isSep(s[1]) ? 2 : 1; };
    if (lead(ca) != lead(cb)) return false;
    size_t n = std::min(ea.size(), eb.size());
    for (size_t i = 0; i < n; i++)
        if (!equalFold(ea[i], eb[i])) return false;
    return true;
}

std::vector<std::string> folderChain(std::string_view p) {
    std::string clean = cleanPath(p);
    if (!isAbsolutePath(clean)) return {};
    // The root: "X:\", or the two elements after the leading separators of a share.
    size_t rootEnd = 3;
    if (!hasDrive(clean)) {
        rootEnd = 2;
        for (int part = 0; part < 2 && rootEnd < clean.size(); part++) {
            if (part) rootEnd++;
            while (rootEnd < clean.size() && clean[rootEnd] != '\\') rootEnd++;
        }
    }
    std::vector<std::string> chain{clean.substr(0, rootEnd)};
    for (size_t k = rootEnd + 1; k <= clean.size(); k++)
        if (k == clean.size() || clean[k] == '\\') chain.push_back(clean.substr(0, k));
    return chain;
}

namespace {

// Seen from b's nearest existing folder: one of a's folders is that folder, and the
// names below each, case folded, are one a prefix of the other.
bool meetsBelow(const std::vector<std::string>& a, const std::vector<std::optional<FileKey>>& keysA,
                const std::vector<std::string>& b, const std::vector<std::optional<FileKey>>& keysB) {
    size_t na = std::min(a.size(), keysA.size()), nb = std::min(b.size(), keysB.size());
    size_t kb = nb;
    while (kb > 0 && !keysB[kb - 1]) kb--;
    if (kb == 0) return false;
    const FileKey& nearest = *keysB[kb - 1];
    for (size_t j = 0; j < na; j++) {
        if (!keysA[j] || !sameFileKey(*keysA[j], nearest)) continue;
        bool nest = true;
        for (size_t ia = j + 1, ib = kb; nest && ia < a.size() && ib < b.size(); ia++, ib++)
            nest = equalFold(baseName(a[ia]), baseName(b[ib]));
        if (nest) return true;
    }
    return false;
}

} // namespace

bool chainsOverlap(const std::vector<std::string>& chainA, const std::vector<std::optional<FileKey>>& keysA,
                   const std::vector<std::string>& chainB, const std::vector<std::optional<FileKey>>& keysB) {
    return meetsBelow(chainA, keysA, chainB, keysB) || meetsBelow(chainB, keysB, chainA, keysA);
}

std::string productFolder(std::string_view path) {
    if (equalFold(baseName(path), "Velmora")) return std::string(path);
    return joinPath(path, "Velmora");
}

std::optional<std::string> installFolder(std::string_view typed) {
    std::string_view t = trimSpace(typed);
    if (!isAbsolutePath(t)) return std::nullopt;
    std::string folder = productFolder(t);
    std::string clean = cleanPath(folder);
    // Device paths skip the system's name checks, so what they make may not be
    // removable again.
    if (isDevicePath(clean)) return std::nullopt;
    for (std::string_view e : elements(clean)) {
        if (e.back() == '.' || e.back() == ' ' || isReservedName(e)) return std::nullopt;
    }
    // The longest name written there, with its NUL, within MAX_PATH: the temporary
    // name of "Velmora.exe.new" (or of a running copy set aside as "Velmora.exe.old")
    // with the longest unique suffix.
    constexpr size_t classicLimit = 260;
    size_t longest = std::string_view("\\Velmora.exe.new").size() + uniqueSuffixOf(UINT32_MAX, UINT64_MAX).size();
    if (utf16Length(clean) + longest + 1 > classicLimit) return std::nullopt;
    return clean;
}

std::string uniqueSuffixOf(uint32_t process, uint64_t tick) {
    return "." + std::to_string(process) + "-" + std::to_string(tick);
}

namespace {

// stem, in any letter case, then "." digits "-" digits: a name that uniqueSuffixOf made.
bool isSuffixed(std::string_view name, std::string_view stem) {
    if (name.size() < stem.size() + 1 || !equalFold(name.substr(0, stem.size()), stem) || name[stem.size()] != '.')
        return false;
    auto digits = [&](size_t& i) {
        size_t from = i;
        while (i < name.size() && name[i] >= '0' && name[i] <= '9') i++;
        return i > from;
    };
    size_t i = stem.size() + 1;
    if (!digits(i) || i == name.size() || name[i] != '-') return false;
    i++;
    return digits(i) && i == name.size();
}

} // namespace

bool isAsideName(std::string_view name) { return isSuffixed(name, "Velmora.exe.old"); }

bool isLeftoverName(std::string_view name) {
    return equalFold(name, "Velmora.exe.new") || isSuffixed(name, "Velmora.exe.new") ||
           isSuffixed(name, "Velmora.ico") || isSuffixed(name, "velmora.dat") || isAsideName(name);
}

std::string defaultDirFrom(std::string_view localAppData, std::string_view userProfile) {
    std::string base = localAppData.empty() ? joinPath(userProfile, "AppData\\Local") : std::string(localAppData);
    return joinPath(base, "Programs\\Velmora");
}

std::string runtimeVersionOf(std::string_view libraryPath) {
    std::string_view folder = dirName(dirName(dirName(libraryPath)));
    std::string_view name = baseName(folder);
    bool digitBefore = false;
    for (char c : name) {
        bool digit = c >= '0' && c <= '9';
        if (!digit && (c != '.' || !digitBefore)) return {};
        digitBefore = digit;
    }
    if (!digitBefore) return {};
    return std::string(name);
}

bool sameFileKey(const FileKey& a, const FileKey& b) {
    return (a.high | a.low) != 0 && a.volume == b.volume && a.high == b.high && a.low == b.low;
}
