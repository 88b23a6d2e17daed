#include "numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "unicode.h"

std::optional<int64_t> parseInt(std::string_view s) {
    if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Decimal only (sign, digits, point, exponent): the forms our own files hold. Written
// out rather than taken from std::from_chars, whose floating-point part alone would
// add a ninth of the executable's size. Up to 19 significant digits and powers of ten
// that are exact doubles give the correctly rounded value; beyond that the result is
// within a unit or two of the last place, which no caller can tell apart.
std::optional<double> parseFloat(std::string_view s) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    auto isDigit = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    constexpr uint64_t full = 1000000000000000000ull; // 10^18: one more digit still fits
    uint64_t mantissa = 0;
    int64_t exp10 = 0;
    bool any = false;
    for (; isDigit(i); i++, any = true) {
        if (mantissa < full) mantissa = mantissa * 10 + (s[i] - '0');
        else exp10++;
    }
    if (i < s.size() && s[i] == '.') {
        for (i++; isDigit(i); i++, any = true) {
            if (mantissa < full) {
                mantissa = mantissa * 10 + (s[i] - '0');
                exp10--;
            }
        }
    }
    if (!any) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        i++;
        bool down = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) down = s[i++] == '-';
        if (!isDigit(i)) return std::nullopt;
        int64_t e = 0;
        for (; isDigit(i); i++) e = std::min<int64_t>(e * 10 + (s[i] - '0'), 100000);
        exp10 += down ? -e : e;
    }
    if (i != s.size()) return std::nullopt;
    double v;
    if (mantissa <= (1ull << 53) && exp10 >= -22 && exp10 <= 22) {
        // Both operands exact, so the one rounding is the correct one.
        double p = 1;
        for (int64_t k = 0; k < (exp10 < 0 ? -exp10 : exp10); k++) p *= 10;
        v = exp10 < 0 ? double(mantissa) / p : double(mantissa) * p;
    } else {
        long double x = mantissa;
        int64_t e = std::clamp<int64_t>(exp10, -400, 400); // past these the result is 0 or inf anyway
        for (; e > 0; e--) x *= 10;
        for (; e < 0; e++) x /= 10;
        v = double(x);
    }
    if (!std::isfinite(v)) return std::nullopt;
    return negative ? -v : v;
}

std::vector<int64_t> versionKey(std::string_view name) {
    std::vector<int64_t> key;
    for (size_t start = 0;;) {
        size_t dot = name.find('.', start);
        std::string_view piece = name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        bool negative = !piece.empty() && piece[0] == '-';
        if (!piece.empty() && (piece[0] == '-' || piece[0] == '+')) piece.remove_prefix(1);
        bool number = !piece.empty();
        // Accumulated toward the sign, so that the negative limit is reachable too.
        int64_t v = 0;
        bool saturated = false;
        for (char c : piece) {
            if (c < '0' || c > '9') { number = false; break; }
            if (saturated) continue;
            int d = c - '0';
            if (negative ? v < (INT64_MIN + d) / 10 : v > (INT64_MAX - d) / 10) {
                v = negative ? INT64_MIN : INT64_MAX;
                saturated = true;
                continue;
            }
            v = v * 10 + (negative ? -d : d);
        }
        key.push_back(number ? v : 0);
        if (dot == std::string_view::npos) return key;
        start = dot + 1;
    }
}

bool versionNewer(const std::vector<int64_t>& a, const std::vector<int64_t>& b) {
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i]) return a[i] > b[i];
    return a.size() > b.size();
}

bool zoomAccepted(double factor) { return factor > 0.2 && factor < 5; }

bool sameZoom(double a, double b) { return std::fabs(a - b) <= 0.001; }

std::string formatZoom(double factor) {
    if (!(factor >= 0) || factor >= 0x1p40) return {};
    uint64_t thousandths = 0;
    // Below this the factor rounds to 0 in any case.
    if (factor >= 1e-4) {
        // factor = mantissa / 2^shift exactly; factor * 1000 is then split into its
        // whole part and an exact remainder, so that ties are seen as ties.
        int exp = 0;
        double frac = std::frexp(factor, &exp);
        auto mantissa = static_cast<uint64_t>(std::ldexp(frac, 53));
        int shift = 53 - exp; // 13 to 66 for the factors taken here
        unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 1000;
        unsigned __int128 one = 1;
        thousandths = static_cast<uint64_t>(scaled >> shift);
        unsigned __int128 rest = scaled & ((one << shift) - 1), half = one << (shift - 1);
        if (rest > half || (rest == half && (thousandths & 1))) thousandths++;
    }
    std::string out = std::to_string(thousandths / 1000);
    unsigned f = static_cast<unsigned>(thousandths % 1000);
    out += '.';
    out += static_cast<char>('0' + f / 100);
    out += static_cast<char>('0' + f / 10 % 10);
    out += static_cast<char>('0' + f % 10);
    return out;
}

std::optional<double> parseZoom(std::string_view text) {
    auto v = parseFloat(trimSpace(text));
    if (!v || !zoomAccepted(*v)) return std::nullopt;
    return v;
}
