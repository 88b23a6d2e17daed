// Text encoding and case: UTF-8 and UTF-16, white space, case folding. No Windows header
// here, so that this unit also builds natively (sanitizers, fuzzing).
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// UTF-8 to UTF-16. A three-byte sequence that encodes a lone surrogate (WTF-8) gives
// that surrogate unit; any other invalid byte gives U+FFFD. Text holding a NUL gives
// nothing, because a Win32 string would silently end there.
std::optional<std::u16string> utf8ToUtf16(std::string_view s);
// UTF-16 to UTF-8; an unpaired surrogate is kept in its three-byte WTF-8 form so that
// the round trip gives back the same units.
std::string utf16ToUtf8(std::u16string_view s);
// The length of a text in UTF-16 units, as Win32 counts it.
size_t utf16Length(std::string_view s);

// Trims Unicode white space at both ends (a byte-order mark is not white space).
std::string_view trimSpace(std::string_view s);
// Equality under simple Unicode case folding (the letters Windows file names can hold).
bool equalFold(std::string_view a, std::string_view b);
// The text with every letter folded as equalFold folds it (invalid bytes become U+FFFD):
// two texts are equal under equalFold exactly when their folded forms are equal.
std::string foldCase(std::string_view s);
