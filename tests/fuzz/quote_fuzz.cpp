// quoteArg and splitCommandLine against a model of how Windows splits a command line
// (CommandLineToArgvW): any arguments without a NUL, each quoted and put after a program
// name with a blank before it, must come back one for one; and any line at all must split
// as the model splits it.
#include <algorithm>

#include "cmdline.h"
#include "fuzz.h"

namespace {

// The arguments after the program name, by the documented rules: blanks (space, tab)
// outside quotes end an argument; 2n backslashes and a quote give n backslashes and open
// or close quoting, 2n+1 backslashes and a quote give n backslashes and a literal quote,
// backslashes before anything else are literal; inside quotes, two quotes give one and
// end the quoting. The program name before them ends at the first blank, or when it
// starts with a quote, at the next quote.
std::vector<std::string> splitArguments(std::string_view line) {
    auto blank = [&](size_t k) { return k < line.size() && (line[k] == ' ' || line[k] == '\t'); };
    size_t i = 0;
    if (line.starts_with('"')) i = std::min(line.find('"', 1), line.size() - 1) + 1;
    else while (i < line.size() && !blank(i)) i++;
    std::vector<std::string> args;
    for (;;) {
        while (blank(i)) i++;
        if (i >= line.size()) return args;
        std::string arg;
        bool quoted = false;
        while (i < line.size() && (quoted || !blank(i))) {
            size_t slashes = 0;
            while (i < line.size() && line[i] == '\\') slashes++, i++;
            if (i < line.size() && line[i] == '"') {
                arg.append(slashes / 2, '\\');
                if (slashes % 2) {
                    arg += '"';
                    i++;
                } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                    arg += '"';
                    quoted = false;
                    i += 2;
                } else {
                    quoted = !quoted;
                    i++;
                }
            } else {
                arg.append(slashes, '\\');
                if (i < line.size() && (quoted || !blank(i))) arg += line[i++];
            }
        }
        args.push_back(arg);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input = asText(data, size);
    // NUL cannot be in a command line: it separates the arguments here.
    std::vector<std::string> args;
    for (std::string_view a : pieces(input, '\0', 8)) args.emplace_back(a);
    std::string line = "velmora.exe";
    for (const std::string& a : args) {
        std::string q = quoteArg(a);
        if (!a.empty() && a.find_first_of(" \t\n\v\"") == std::string::npos)
            require(q == a, "an argument without blanks or quotes is passed as it is", a, q);
        line += ' ';
        line += q;
    }
    require(splitArguments(line) == args, "the command line splits back into the arguments", input, line);
    // The product's splitter reads UTF-16 units: each byte as one unit, for the model.
    auto split = [](std::string_view text) {
        std::vector<std::string> out;
        for (const std::u16string& a : splitCommandLine(std::u16string(text.begin(), text.end())))
            out.emplace_back(a.begin(), a.end());
        return out;
    };
    require(split(line) == args, "the product's splitter reads the arguments back", input, line);
    std::vector<std::string> model = splitArguments(input), got = split(input);
    std::string shown;
    for (const std::string& a : got) shown += "[" + a + "]";
    require(got == model, "the product's splitter splits any line as the model does", input, shown);
    return 0;
}
