#include "cmdline.h"

std::string quoteArg(std::string_view a) {
    if (!a.empty() && a.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(a);
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : a) {
        if (c == '\\') {
            slashes++;
            continue;
        }
        // Backslashes are literal unless a quote follows; then each must be doubled.
        out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, '\\');
    out += '"';
    return out;
}

std::vector<std::u16string> splitCommandLine(std::u16string_view line) {
    size_t i = 0, n = line.size();
    auto blank = [&](size_t k) { return k < n && (line[k] == u' ' || line[k] == u'\t'); };
    if (n && line[0] == u'"') {
        size_t close = line.find(u'"', 1);
        i = close == line.npos ? n : close + 1;
    } else {
        while (i < n && !blank(i)) i++;
    }
    std::vector<std::u16string> args;
    for (;;) {
        while (blank(i)) i++;
        if (i >= n) return args;
        std::u16string arg;
        bool quoted = false;
        while (i < n && (quoted || !blank(i))) {
            if (line[i] != u'\\' && line[i] != u'"') {
                arg += line[i++];
                continue;
            }
            size_t slashes = 0;
            while (i < n && line[i] == u'\\') slashes++, i++;
            if (i == n || line[i] != u'"') {
                arg.append(slashes, u'\\'); // what follows is read in the next round
                continue;
            }
            arg.append(slashes / 2, u'\\');
            if (slashes % 2) {
                arg += u'"';
                i++;
            } else if (quoted && i + 1 < n && line[i + 1] == u'"') {
                arg += u'"';
                quoted = false;
                i += 2;
            } else {
                quoted = !quoted;
                i++;
            }
        }
        args.push_back(std::move(arg));
    }
}
