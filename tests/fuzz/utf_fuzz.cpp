// UTF-8 to UTF-16 and back (and the length in UTF-16 units), against a decoder of our own: a byte sequence counts as one
// character exactly when it is the shortest encoding of a code point up to U+10FFFF
// (surrogates included, as WTF-8 allows); any other byte stands alone for U+FFFD.
#include "fuzz.h"
#include "unicode.h"

namespace {

// The shortest encoding of c.
struct Encoded {
    char bytes[4];
    size_t size;
    std::string_view view() const { return {bytes, size}; }
};

Encoded encode(char32_t c) {
    auto b = [](unsigned v) { return static_cast<char>(v); };
    if (c < 0x80) return {{b(c)}, 1};
    if (c < 0x800) return {{b(0xC0 | c >> 6), b(0x80 | (c & 0x3F))}, 2};
    if (c < 0x10000) return {{b(0xE0 | c >> 12), b(0x80 | (c >> 6 & 0x3F)), b(0x80 | (c & 0x3F))}, 3};
    return {{b(0xF0 | c >> 18), b(0x80 | (c >> 12 & 0x3F)), b(0x80 | (c >> 6 & 0x3F)), b(0x80 | (c & 0x3F))}, 4};
}

// The payload bits of n bytes read as one sequence, whatever their marker bits say.
char32_t payload(std::string_view s) {
    static constexpr unsigned char leadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t v = static_cast<unsigned char>(s[0]) & leadMask[s.size()];
    for (size_t k = 1; k < s.size(); k++) v = v << 6 | (static_cast<unsigned char>(s[k]) & 0x3F);
    return v;
}

struct Decoded {
    std::u16string units;
    bool hasNul = false;
    // Every byte belongs to a character, and no surrogate pair is spelled as two
    // three-byte sequences: exactly then does converting back give the same bytes.
    bool canonical = true;
};

Decoded decode(std::string_view s) {
    Decoded d;
    bool afterHigh = false;
    for (size_t i = 0; i < s.size();) {
        size_t len = 0;
        char32_t cp = 0;
        for (size_t n = 1; n <= 4 && i + n <= s.size(); n++) {
            std::string_view seq = s.substr(i, n);
            char32_t v = payload(seq);
            if (v <= 0x10FFFF && encode(v).view() == seq) {
                len = n;
                cp = v;
                break;
            }
        }
        if (len == 0) {
            d.units += u'\uFFFD';
            d.canonical = false;
            afterHigh = false;
            i++;
            continue;
        }
        if (cp == 0) d.hasNul = true;
        if (afterHigh && cp >= 0xDC00 && cp <= 0xDFFF) d.canonical = false;
        afterHigh = cp >= 0xD800 && cp <= 0xDBFF;
        if (cp >= 0x10000) {
            d.units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            d.units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            d.units += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return d;
}

std::string unitsText(std::u16string_view u) {
    return std::string(reinterpret_cast<const char*>(u.data()), u.size() * 2);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view s = asText(data, size);

    // The bytes as UTF-8.
    Decoded want = decode(s);
    require(utf16Length(s) == want.units.size(), "utf16Length counts the units the text converts to", s);
    auto units = utf8ToUtf16(s);
    if (want.hasNul) {
        require(!units, "UTF-8 holding a NUL is refused", s);
    } else {
        require(units.has_value(), "UTF-8 without a NUL converts", s);
        require(*units == want.units, "UTF-8 converts as the reference decoder reads it", s, unitsText(*units));
        std::string back = utf16ToUtf8(*units);
        if (want.canonical) require(back == s, "valid WTF-8 comes back byte for byte", s, back);
        else require(decode(back).canonical, "what invalid input became converts back cleanly", s, back);
    }

    // The bytes as UTF-16 code units, little-endian.
    std::u16string u(size / 2, u'\0');
    for (size_t i = 0; i < u.size(); i++) u[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    std::string utf8 = utf16ToUtf8(u);
    Decoded read = decode(utf8);
    require(read.canonical, "UTF-16 becomes valid WTF-8", s, utf8);
    auto again = utf8ToUtf16(utf8);
    if (u.find(u'\0') != std::u16string::npos) {
        require(!again, "UTF-16 holding a NUL is refused on the way back", s);
    } else {
        require(again.has_value() && *again == u, "any UTF-16 without a NUL round-trips unit for unit", s, utf8);
    }
    return 0;
}
