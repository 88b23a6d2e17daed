// Whole-text numbers, version order and the zoom file's factors. No Windows header here,
// so that this unit also builds natively (sanitizers, fuzzing).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Whole-string decimal parsing; nothing for an empty text, junk or overflow.
std::optional<int64_t> parseInt(std::string_view s);
std::optional<double> parseFloat(std::string_view s);

// Version folder names ("120.0.22.91"): each dot-separated piece as a signed decimal
// number; a piece that is not one (empty included) counts 0, one out of range the
// nearer 64-bit limit.
std::vector<int64_t> versionKey(std::string_view name);
// True when version a is tried before b: the first differing number decides, larger
// first; with all shared numbers equal, the longer key first. Equal keys: false.
bool versionNewer(const std::vector<int64_t>& a, const std::vector<int64_t>& b);

// Page zoom factors (1.0 = 100 %) as the zoom file holds them.
inline constexpr double defaultZoom = 0.75;
// Strictly between 0.2 and 5.
bool zoomAccepted(double factor);
// Factors 0.001 or less apart count as one.
bool sameZoom(double a, double b);
// Fixed point, three decimals, correctly rounded (an exact half to the even digit),
// no sign and no line end: "0.750". Empty for a factor that is not finite, negative or
// 2^40 or more, which no caller passes.
std::string formatZoom(double factor);
// The file's content with white space at both ends ignored; nothing unless it is a
// number in the accepted range.
std::optional<double> parseZoom(std::string_view text);
