// The setup command line, as arguments separated by NUL (which no Windows argument can
// hold), against a reading of its own from the switch table spelt out anew here: an error
// exactly when some argument is not a table switch with a usable value or gives a switch
// read before another meaning, and then naming the first such argument; every option
// what the table's switches give, and nothing that the table does not have; a folder
// accepted is installFolder of its value.
#include <map>

#include "fuzz.h"
#include "paths.h"
#include "setupargs.h"
#include "unicode.h"

namespace {

// Names as folded; the option each one sets ("" for none), and whether it takes a value.
struct Entry {
    const char* name;
    const char* option;
    bool value;
};
const Entry table[] = {
    {"--silent", "silent", false},    {"/s", "silent", false},        {"/silent", "silent", false},
    {"/verysilent", "silent", false}, {"--uninstall", "uninstall", false}, {"--dir", "dir", true},
    {"/dir", "dir", true},            {"/d", "dir", true},            {"--lang", "lang", true},
    {"/lang", "lang", true},          {"--desktop-icon", "desktop", false}, {"--no-desktop-icon", "desktop", false},
    {"--launch", "launch", false},    {"--log", "log", true},         {"/log", "log", true},
    {"--no-updates", "no-updates", false}, {"/suppressmsgboxes", "", false}, {"/norestart", "", false},
    {"/nocancel", "", false},         {"/sp-", "", false},            {"/currentuser", "", false},
};

// What one argument means for its option, or nothing when it is no usable switch.
struct Meaning {
    std::string option, value;
};
std::optional<Meaning> meaningOf(std::string_view arg) {
    size_t eq = arg.find('=');
    std::string name = foldCase(arg.substr(0, eq));
    const Entry* e = nullptr;
    for (const Entry& t : table)
        if (name == t.name) e = &t;
    if (!e || (eq != std::string_view::npos) != e->value) return std::nullopt;
    if (!e->value) return Meaning{e->option, name == "--no-desktop-icon" ? "no" : "yes"};
    std::string_view value = arg.substr(eq + 1);
    if (value.empty()) return std::nullopt;
    std::string option = e->option;
    if (option == "dir") {
        std::optional<std::string> folder = installFolder(value);
        if (!folder) return std::nullopt;
        return Meaning{option, *folder};
    }
    if (option == "lang") {
        const std::map<std::string, std::string> codes = {
            {"ckb", "ckb"}, {"bad", "bad"}, {"kmr", "kmr"}, {"kmr-arab", "bad"}};
        auto code = codes.find(foldCase(value));
        if (code == codes.end()) return std::nullopt;
        return Meaning{option, code->second};
    }
    return Meaning{option, std::string(value)};
}

std::optional<std::string> got(const SetupOptions& o, const std::string& option) {
    auto flag = [](bool b) { return b ? std::optional<std::string>("yes") : std::nullopt; };
    if (option == "silent") return flag(o.silent);
    if (option == "uninstall") return flag(o.uninstall);
    if (option == "launch") return flag(o.launch);
    if (option == "no-updates") return flag(o.noUpdates);
    if (option == "desktop") return o.desktopIcon ? std::optional<std::string>(*o.desktopIcon ? "yes" : "no") : std::nullopt;
    if (option == "dir") return o.dir;
    if (option == "lang") return o.lang;
    return o.log;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view input = asText(data, size);
    std::vector<std::string> args;
    if (!input.empty())
        for (std::string_view a : pieces(input, '\0', 16)) args.emplace_back(a);
    SetupOptions o = parseSetupArgs(args);

    // The reading of its own: the first meaning of each option, and the first argument
    // that has none or contradicts it.
    std::map<std::string, std::string> want;
    std::optional<size_t> firstBad;
    for (size_t i = 0; i < args.size(); i++) {
        std::optional<Meaning> m = meaningOf(args[i]);
        bool bad = !m;
        if (m && !m->option.empty()) {
            auto [at, added] = want.emplace(m->option, m->value);
            bad = !added && at->second != m->value;
        }
        if (bad && !firstBad) firstBad = i;
    }

    require(o.error.has_value() == firstBad.has_value(),
            "an error exactly when some argument is no table switch with a usable value, or contradicts one",
            input, o.error ? o.error->arg + ": " + o.error->reason : "no error");
    if (o.error) {
        require(o.error->arg == args[*firstBad], "the error names the first argument at fault", input, o.error->arg);
        require(!o.error->reason.empty(), "the error says why", input, o.error->arg);
    }
    for (const char* option : {"silent", "uninstall", "dir", "lang", "desktop", "launch", "log", "no-updates"}) {
        std::optional<std::string> have = got(o, option), expected;
        if (auto w = want.find(option); w != want.end()) expected = w->second;
        require(have.has_value() || !expected, "every usable switch is read, errors or not", input, option);
        require(!have || expected, "no option is set that the table's switches do not give", input, option);
        require(have == expected, "each option holds the first meaning given to it", input, have.value_or(""));
    }
    if (o.dir) {
        bool fromValue = false;
        for (const std::string& a : args)
            if (size_t eq = a.find('='); eq != std::string::npos && installFolder(a.substr(eq + 1)) == o.dir)
                fromValue = true;
        require(fromValue, "a folder accepted is installFolder of a value given", input, *o.dir);
    }
    return 0;
}
