#include "updatemanifest.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strict UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        size_t n = 0;
        uint32_t cp = c, least = 0;
        if (c < 0x80) {
            i++;
            continue;
        }
        if ((c & 0xE0) == 0xC0) n = 1, cp = c & 0x1F, least = 0x80;
        else if ((c & 0xF0) == 0xE0) n = 2, cp = c & 0x0F, least = 0x800;
        else if ((c & 0xF8) == 0xF0) n = 3, cp = c & 0x07, least = 0x10000;
        else return false;
        if (s.size() - i <= n) return false;
        for (size_t k = 1; k <= n; k++) {
            unsigned char t = s[i + k];
            if ((t & 0xC0) != 0x80) return false;
            cp = cp << 6 | (t & 0x3F);
        }
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

// A port after the colon: 1 to 65535, digits only.
bool isPort(std::string_view p) {
    if (p.empty() || p.size() > 5) return false;
    uint32_t v = 0;
    for (char c : p) {
        if (!isDigit(c)) return false;
        v = v * 10 + (c - '0');
    }
    return v >= 1 && v <= 65535;
}

// A host name (letters, digits, hyphens in dot-separated labels), as in the pop-up list.
bool isHost(std::string_view h) {
    if (h.empty() || h.size() > 253) return false;
    size_t label = 0;
    for (size_t i = 0; i <= h.size(); i++) {
        if (i == h.size() || h[i] == '.') {
            if (label == 0 || label > 63 || h[i - 1] == '-' || h[i - label] == '-') return false;
            label = 0;
            continue;
        }
        char c = h[i];
        if (!(isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
        label++;
    }
    return true;
}

} // namespace

bool updateAddressAllowed(std::string_view url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\\' || c == '@') return false;
    bool secure = url.starts_with("https://");
    if (!secure && !url.starts_with("http://")) return false;
    std::string_view rest = url.substr(secure ? 8 : 7);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    std::string_view host = authority, port;
    size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (!isPort(port)) return false;
    }
    if (secure) return isHost(host);
    return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

bool isVersionText(std::string_view v) {
    bool digit = false;
    for (char c : v) {
        if (isDigit(c)) digit = true;
        else if (c == '.' && digit) digit = false;
        else return false;
    }
    return digit && v.size() <= 64;
}

bool readHex(std::string_view hex, uint8_t* out, size_t n) {
    if (hex.size() != 2 * n) return false;
    for (size_t i = 0; i < n; i++) {
        int hi = hexValue(hex[2 * i]), lo = hexValue(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return true;
}

std::optional<UpdateManifest> parseManifest(std::string_view text, std::string_view home) {
    if (text.size() > manifestLimit || text.size() < 2 || text.back() != '\n') return std::nullopt;
    if (text.find('\r') != std::string_view::npos || text.find('\0') != std::string_view::npos) return std::nullopt;
    if (!validUtf8(text)) return std::nullopt;
    // The last line is the signature; everything before it was signed.
    size_t lastStart = text.rfind('\n', text.size() - 2);
    if (lastStart == std::string_view::npos) return std::nullopt;
    lastStart++;
    std::string_view last = text.substr(lastStart, text.size() - 1 - lastStart);
    UpdateManifest m;
    if (!last.starts_with("signature ") || !readHex(last.substr(10), m.signature.data(), m.signature.size()))
        return std::nullopt;
    m.signedBytes = text.substr(0, lastStart);
    std::string_view body = m.signedBytes;
    bool first = true, seen[5] = {};
    std::optional<std::string_view> homeValue;
    while (!body.empty()) {
        size_t end = body.find('\n');
        std::string_view line = body.substr(0, end);
        body.remove_prefix(end + 1);
        if (line.size() > manifestLineLimit) return std::nullopt;
        if (first) {
            if (line != "velmora-update 1") return std::nullopt;
            first = false;
            continue;
        }
        size_t space = line.find(' ');
        if (space == 0 || space == std::string_view::npos) return std::nullopt;
        std::string_view key = line.substr(0, space), value = line.substr(space + 1);
        static constexpr std::string_view keys[] = {"version", "home", "url", "size", "sha256"};
        if (key == "signature") return std::nullopt; // only as the last line
        size_t k = 0;
        while (k < std::size(keys) && keys[k] != key) k++;
        if (k == std::size(keys)) continue; // a later version's key
        if (seen[k]) return std::nullopt;
        seen[k] = true;
        switch (k) {
        case 0:
            if (!isVersionText(value)) return std::nullopt;
            m.version = value;
            break;
        case 1: homeValue = value; break;
        case 2:
            if (!updateAddressAllowed(value)) return std::nullopt;
            m.url = value;
            break;
        case 3: {
            if (value.empty() || value.size() > 9 || value[0] == '0') return std::nullopt;
            uint64_t n = 0;
            for (char c : value) {
                if (!isDigit(c)) return std::nullopt;
                n = n * 10 + (c - '0');
            }
            if (n > updateSizeLimit) return std::nullopt;
            m.size = n;
            break;
        }
        case 4:
            if (!readHex(value, m.sha256.data(), m.sha256.size())) return std::nullopt;
            break;
        }
    }
    if (first) return std::nullopt;
    for (bool s : seen)
        if (!s) return std::nullopt;
    if (*homeValue != home) return std::nullopt;
    return m;
}
