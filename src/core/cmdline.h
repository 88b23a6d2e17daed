// Command lines: quoting an argument as Windows reads it back, and reading a command line
// into its arguments. No Windows header here, so that this unit also builds natively
// (sanitizers, fuzzing).
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Quotes one command-line argument by the rules that CommandLineToArgvW and the C
// runtime read back, so that the receiver sees exactly this text.
std::string quoteArg(std::string_view a);

// The arguments after the program name, split as CommandLineToArgvW splits them (the
// shell's library, which the app's start does not load): the program name runs to the
// next quote when it starts with one, else to the first blank, and is left out. Then
// blanks (space, tab) outside quotes separate arguments; 2n backslashes and a quote give
// n backslashes and open or close quoting, 2n+1 and a quote give n and a literal quote,
// other backslashes are literal; inside quotes, two quotes give one literal quote and end
// the quoting.
std::vector<std::u16string> splitCommandLine(std::u16string_view line);
