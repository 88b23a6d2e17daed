// What the fuzz targets share: the input cut into pieces, and a check that stops the run
// naming the property that failed (libFuzzer then keeps the input as a finding).
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// A printable spelling of any bytes, for the report.
inline std::string escaped(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

inline void require(bool ok, const char* property, std::string_view input = {}, std::string_view got = {}) {
    if (ok) return;
    fprintf(stderr, "\nproperty broken: %s\n  input: \"%s\"\n", property, escaped(input).c_str());
    if (!got.empty()) fprintf(stderr, "  got:   \"%s\"\n", escaped(got).c_str());
    abort();
}

// The input split at every sep, at most `most` pieces (the last one keeps the rest).
inline std::vector<std::string_view> pieces(std::string_view data, char sep, size_t most) {
    std::vector<std::string_view> out;
    while (out.size() + 1 < most) {
        size_t at = data.find(sep);
        if (at == std::string_view::npos) break;
        out.push_back(data.substr(0, at));
        data.remove_prefix(at + 1);
    }
    out.push_back(data);
    return out;
}

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}
