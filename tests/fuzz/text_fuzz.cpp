// Case folding and trimming: equalFold is an equivalence (reflexive, symmetric,
// transitive) that is plain letter-case-insensitivity on ASCII and agrees with foldCase;
// trimSpace gives a part of its input, cuts only white space (checked against Unicode's
// White_Space list spelled in UTF-8), leaves none at either end, and changes nothing the
// second time.
#include <cctype>

#include "fuzz.h"
#include "unicode.h"

namespace {

const std::string_view whiteSpace[] = {
    "\t", "\n", "\v", "\f", "\r", " ", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

size_t spaceAtStart(std::string_view s) {
    for (std::string_view w : whiteSpace)
        if (s.starts_with(w)) return w.size();
    return 0;
}

bool spaceAtEnd(std::string_view s) {
    for (std::string_view w : whiteSpace)
        if (s.ends_with(w)) return true;
    return false;
}

bool allSpace(std::string_view s) {
    while (!s.empty()) {
        size_t n = spaceAtStart(s);
        if (!n) return false;
        s.remove_prefix(n);
    }
    return true;
}

bool ascii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

void checkFold(std::string_view a, std::string_view b, std::string_view c) {
    require(equalFold(a, a), "equalFold is reflexive", a);
    require(equalFold(a, b) == equalFold(b, a), "equalFold is symmetric", a, b);
    if (equalFold(a, b) && equalFold(b, c)) require(equalFold(a, c), "equalFold is transitive", a, c);
    require(equalFold(a, b) == (foldCase(a) == foldCase(b)), "folded forms are equal exactly when equalFold holds", a,
            b);
    if (ascii(a) && ascii(b))
        require(equalFold(a, b) == equalIgnoringAsciiCase(a, b), "on ASCII, equalFold ignores letter case only", a, b);
}

void checkTrim(std::string_view s) {
    std::string_view t = trimSpace(s);
    require(t.data() >= s.data() && t.data() + t.size() <= s.data() + s.size(), "trimSpace stays inside its input", s);
    size_t cut = t.data() - s.data();
    require(allSpace(s.substr(0, cut)) && allSpace(s.substr(cut + t.size())), "trimSpace cuts white space only", s,
            t);
    require(!spaceAtStart(t) && !spaceAtEnd(t), "trimSpace leaves no white space at either end", s, t);
    std::string_view again = trimSpace(t);
    require(again.data() == t.data() && again.size() == t.size(), "trimSpace changes nothing the second time", s, t);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input = asText(data, size);
    std::vector<std::string_view> p = pieces(input, '\0', 3);
    p.resize(3);
    checkFold(p[0], p[1], p[2]);
    checkFold(p[1], p[2], p[0]);
    checkTrim(input);
    return 0;
}
