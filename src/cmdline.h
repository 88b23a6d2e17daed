// Command lines: quoting an argument as Windows reads it back. No Windows header here, so
// that this unit also builds natively (sanitizers, fuzzing).
#pragma once
#include <string>
#include <string_view>

// Quotes one command-line argument by the rules that CommandLineToArgvW and the C
// runtime read back, so that the receiver sees exactly this text.
std::string quoteArg(std::string_view a);
