// The update manifest against a reference of its own: the rules spelt out anew with
// regular expressions over the lines, the bytes decoded as UTF-8 by a decoder of the
// reference's own. Accepted exactly when the reference accepts, with the same fields; what
// was signed is the text before the last line, and that line is the signature it gives.
// The state file reads back what it wrote.
#include <regex>

#include "fuzz.h"
#include "updatemanifest.h"
#include "updatetiming.h"

namespace {

const std::string home = "https://velmora.example/home";

// Decodes code points one by one and re-encodes each: valid exactly when the round trip
// gives the same bytes and no code point is a surrogate or beyond U+10FFFF.
bool utf8Reference(std::string_view s) {
    std::string again;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = s[i];
        int n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (c >= 0x80 && c < 0xC0) return false;
        if (c >= 0xF8 || i + n > s.size()) return false;
        uint32_t cp = n == 1 ? c : c & (0xFF >> (n + 1));
        for (int k = 1; k < n; k++) cp = cp << 6 | (s[i + k] & 0x3F);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp < 0x80) again += char(cp);
        else if (cp < 0x800) again += {char(0xC0 | cp >> 6), char(0x80 | (cp & 0x3F))};
        else if (cp < 0x10000) again += {char(0xE0 | cp >> 12), char(0x80 | (cp >> 6 & 0x3F)), char(0x80 | (cp & 0x3F))};
        else
            again += {char(0xF0 | cp >> 18), char(0x80 | (cp >> 12 & 0x3F)), char(0x80 | (cp >> 6 & 0x3F)),
                      char(0x80 | (cp & 0x3F))};
        i += n;
    }
    return again == s;
}

bool addressReference(const std::string& url) {
    static const std::regex label("[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?");
    static const std::regex https("https://([^/?#]*?)(:([0-9]{1,5}))?([/?#][\\x21-\\x7E]*)?");
    static const std::regex http("http://(127\\.0\\.0\\.1|\\[::1\\]|localhost)(:([0-9]{1,5}))?([/?#][\\x21-\\x7E]*)?");
    for (char c : url)
        if (c == '"' || c == '\\' || c == '@') return false;
    std::smatch m;
    bool secure = std::regex_match(url, m, https);
    if (!secure && !std::regex_match(url, m, http)) return false;
    if (m[2].matched) {
        long port = std::stol(m[3].str());
        if (port < 1 || port > 65535) return false;
    }
    if (!secure) return true;
    std::string host = m[1].str();
    if (host.empty() || host.size() > 253) return false;
    for (std::string_view l : pieces(host, '.', SIZE_MAX))
        if (l.size() > 63 || !std::regex_match(std::string(l), label)) return false;
    return true;
}

struct Fields {
    std::string version, url, sha, signature;
    uint64_t size = 0;
};

std::optional<Fields> manifestReference(std::string_view text) {
    if (text.size() > 4096 || text.find('\r') != std::string_view::npos || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    if (!utf8Reference(text) || text.empty() || text.back() != '\n') return std::nullopt;
    std::vector<std::string_view> lines = pieces(text.substr(0, text.size() - 1), '\n', SIZE_MAX);
    static const std::regex signature("signature ([0-9A-Fa-f]{128})"), version("[0-9]+(\\.[0-9]+)*"),
        size("[1-9][0-9]{0,8}"), sha("[0-9A-Fa-f]{64}");
    std::smatch m;
    std::string last(lines.back());
    if (lines.size() < 2 || lines[0] != "velmora-update 1" || !std::regex_match(last, m, signature))
        return std::nullopt;
    Fields f;
    f.signature = m[1].str();
    std::map<std::string, std::string> values;
    for (size_t i = 1; i + 1 < lines.size(); i++) {
        std::string line(lines[i]);
        size_t space = line.find(' ');
        if (line.size() > 512 || space == 0 || space == std::string::npos) return std::nullopt;
        std::string key = line.substr(0, space);
        if (key == "signature") return std::nullopt;
        if (key != "version" && key != "home" && key != "url" && key != "size" && key != "sha256") continue;
        if (!values.emplace(key, line.substr(space + 1)).second) return std::nullopt;
    }
    if (values.size() != 5 || values["home"] != home) return std::nullopt;
    if (!std::regex_match(values["version"], version) || values["version"].size() > 64) return std::nullopt;
    if (!std::regex_match(values["size"], size) || std::stoull(values["size"]) > (64u << 20)) return std::nullopt;
    if (!std::regex_match(values["sha256"], sha) || !addressReference(values["url"])) return std::nullopt;
    f.version = values["version"];
    f.url = values["url"];
    f.size = std::stoull(values["size"]);
    f.sha = values["sha256"];
    return f;
}

std::string hex(const uint8_t* p, size_t n) {
    std::string out;
    char two[3];
    for (size_t i = 0; i < n; i++) snprintf(two, sizeof two, "%02x", p[i]), out += two;
    return out;
}

std::string lowered(std::string s) {
    for (char& c : s) c = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text = asText(data, size);
    auto m = parseManifest(text, home);
    auto ref = manifestReference(text);
    require(m.has_value() == ref.has_value(), "accepted exactly when the reference accepts", text);
    if (m) {
        require(m->version == ref->version && m->url == ref->url && m->size == ref->size, "the same fields", text);
        require(hex(m->sha256.data(), 32) == lowered(ref->sha), "the same hash", text);
        require(hex(m->signature.data(), 64) == lowered(ref->signature), "the same signature", text);
        require(m->signedBytes.data() == text.data() &&
                    text.substr(m->signedBytes.size()) == "signature " + ref->signature + "\n",
                "the signed bytes are everything before the signature line", text);
    }
    // Any line given as an address.
    for (std::string_view line : pieces(text, '\n', 4))
        require(updateAddressAllowed(line) == addressReference(std::string(line)),
                "an address is allowed exactly when the reference allows it", line);
    // The state file: what is read is written so that it reads back the same.
    UpdateState s = parseState(text);
    std::string once = formatState(s);
    require(formatState(parseState(once)) == once, "the state file reads back what it wrote", text, once);
    return 0;
}
