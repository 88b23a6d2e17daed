// The number readers and the zoom file's writer against the C library: parseFloat agrees
// with strtod and parseInt with strtoll wherever they accept, formatZoom writes what
// printf("%.3f") writes, and a written factor reads back where the range allows.
#include <cerrno>
#include <cmath>
#include <cstring>

#include "fuzz.h"
#include "numbers.h"
#include "unicode.h"

namespace {

// Doubles as integers in the order of their values, so that neighbours differ by one.
int64_t ordered(double d) {
    int64_t i;
    memcpy(&i, &d, sizeof i);
    return i < 0 ? INT64_MIN - i : i;
}

uint64_t ulpsApart(double a, double b) {
    int64_t x = ordered(a), y = ordered(b);
    return x > y ? uint64_t(x) - uint64_t(y) : uint64_t(y) - uint64_t(x);
}

// Exact in binary with one rounding (the reader's quick case): at most 15 significant
// digits and a decimal exponent of at most 22 either way, counted from the text alone.
bool exactlyReadable(std::string_view s) {
    size_t e = s.find_first_of("eE");
    std::string_view digits = s.substr(0, e);
    long exponent = 0;
    if (e != std::string_view::npos) {
        std::string tail(s.substr(e + 1));
        errno = 0;
        exponent = strtol(tail.c_str(), nullptr, 10);
        if (errno) return false;
    }
    size_t point = digits.find('.');
    if (point != std::string_view::npos) exponent -= long(digits.size() - point - 1);
    std::string all;
    for (char c : digits)
        if (c >= '0' && c <= '9' && !(all.empty() && c == '0')) all += c;
    return all.size() <= 15 && exponent >= -22 && exponent <= 22;
}

void checkFloat(const std::string& text) {
    auto mine = parseFloat(text);
    char* end = nullptr;
    double ref = strtod(text.c_str(), &end);
    bool refWhole = !text.empty() && !isspace(static_cast<unsigned char>(text[0])) && end == text.c_str() + text.size();
    bool decimalForm = text.find_first_not_of("0123456789+-.eE") == std::string::npos;
    if (mine) {
        require(refWhole, "parseFloat accepts only what strtod reads whole", text);
        require(std::signbit(*mine) == std::signbit(ref), "parseFloat keeps the sign", text);
        if (exactlyReadable(text))
            require(*mine == ref, "parseFloat is correctly rounded for short decimals", text);
        else
            require(ulpsApart(*mine, ref) <= 1, "parseFloat is within one unit in the last place", text);
    } else if (refWhole && decimalForm && std::fabs(ref) <= 1e308) {
        require(false, "parseFloat refuses a decimal that strtod reads", text);
    }
}

void checkInt(const std::string& text) {
    auto mine = parseInt(text);
    char* end = nullptr;
    errno = 0;
    long long ref = strtoll(text.c_str(), &end, 10);
    bool refAccepts = !text.empty() && !isspace(static_cast<unsigned char>(text[0])) &&
                      end == text.c_str() + text.size() && errno != ERANGE;
    require(mine.has_value() == refAccepts, "parseInt accepts what strtoll reads whole and in range", text);
    if (mine) require(*mine == ref, "parseInt gives strtoll's value", text);
}

void checkZoomText(const std::string& text) {
    auto z = parseZoom(text);
    if (!z) return;
    std::string trimmed(trimSpace(text));
    double ref = strtod(trimmed.c_str(), nullptr);
    require(zoomAccepted(*z), "parseZoom gives factors in the accepted range only", text);
    require(ulpsApart(*z, ref) <= 1, "parseZoom reads the number strtod reads", text);
}

void checkZoomFactor(double f) {
    std::string text = formatZoom(f);
    char repr[64];
    snprintf(repr, sizeof repr, "%a", f);
    if (!(f >= 0) || f >= 0x1p40) {
        require(text.empty(), "formatZoom writes nothing for a negative, unknown or huge factor", repr, text);
        return;
    }
    char want[64];
    snprintf(want, sizeof want, "%.3f", f == 0 ? 0.0 : f); // no sign for -0
    require(text == want, "formatZoom writes what printf(\"%.3f\") writes", repr, text);
    if (!zoomAccepted(f)) return;
    // The written text reads back where it lies in the range itself; a factor within half
    // a thousandth of an end is written as that end, which the range refuses.
    double written = strtod(text.c_str(), nullptr);
    auto back = parseZoom(text);
    if (zoomAccepted(written)) {
        require(back && *back == written, "a written factor reads back", repr, text);
        require(sameZoom(*back, f), "a written factor reads back as the same zoom", repr, text);
        require(formatZoom(*back) == text, "a factor read back is written the same", repr, text);
    } else {
        require(!back, "a written end of the range is refused", repr, text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(asText(data, size));
    checkFloat(text);
    checkInt(text);
    checkZoomText(text);
    if (size >= sizeof(double)) {
        double f;
        memcpy(&f, data, sizeof f);
        checkZoomFactor(f);
    }
    return 0;
}
