#include "setupargs.h"

#include <string_view>

#include "lang.h"
#include "paths.h"
#include "unicode.h"

namespace {

enum class Kind { silent, uninstall, dir, lang, desktopIcon, noDesktopIcon, launch, log, noUpdates, ignored, refused };

struct Switch {
    std::string_view name;
    Kind kind;
};

// Every spelling the command line knows, compared with letter case folded.
constexpr Switch switches[] = {
    {"--silent", Kind::silent},
    {"/S", Kind::silent},
    {"/SILENT", Kind::silent},
    {"/VERYSILENT", Kind::silent},
    {"--uninstall", Kind::uninstall},
    {"--dir", Kind::dir},
    {"/DIR", Kind::dir},
    {"/D", Kind::dir},
    {"--lang", Kind::lang},
    {"/LANG", Kind::lang},
    {"--desktop-icon", Kind::desktopIcon},
    {"--no-desktop-icon", Kind::noDesktopIcon},
    {"--launch", Kind::launch},
    {"--log", Kind::log},
    {"/LOG", Kind::log},
    {"--no-updates", Kind::noUpdates},
    // What administrators pass to other installers; Velmora already behaves so.
    {"/SUPPRESSMSGBOXES", Kind::ignored},
    {"/NORESTART", Kind::ignored},
    {"/NOCANCEL", Kind::ignored},
    {"/SP-", Kind::ignored},
    {"/CURRENTUSER", Kind::ignored},
    {"/ALLUSERS", Kind::refused},
};

bool takesValue(Kind k) { return k == Kind::dir || k == Kind::lang || k == Kind::log; }

// The language code for a --lang value: a code of ours or the tag the service is told.
std::optional<std::string> langCode(std::string_view value) {
    for (std::string_view code : {"ckb", "bad", "kmr"})
        if (equalFold(value, code) || equalFold(value, languageTag(code))) return std::string(code);
    return std::nullopt;
}

} // namespace

SetupOptions parseSetupArgs(const std::vector<std::string>& args) {
    SetupOptions out;
    for (const std::string& arg : args) {
        auto fail = [&](const char* reason) {
            if (!out.error) out.error = SetupError{arg, reason};
        };
        // A second meaning for a switch already read is refused; the first one stays.
        auto keep = [&](auto& slot, auto value, const char* reason = "given twice with different values") {
            if (!slot) slot = std::move(value);
            else if (*slot != value) fail(reason);
        };
        if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) {
            fail("not a switch");
            continue;
        }
        size_t eq = arg.find('=');
        std::string_view name = std::string_view(arg).substr(0, eq);
        const Switch* known = nullptr;
        for (const Switch& s : switches)
            if (equalFold(name, s.name)) known = &s;
        if (!known) {
            fail("unknown switch");
            continue;
        }
        if (known->kind == Kind::refused) {
            fail("per-user only");
            continue;
        }
        std::string_view value = eq == std::string::npos ? std::string_view() : std::string_view(arg).substr(eq + 1);
        if (!takesValue(known->kind)) {
            if (eq != std::string::npos) {
                fail("takes no value");
                continue;
            }
        } else if (value.empty()) {
            fail("no value");
            continue;
        }
        switch (known->kind) {
        case Kind::silent: out.silent = true; break;
        case Kind::uninstall: out.uninstall = true; break;
        case Kind::launch: out.launch = true; break;
        case Kind::noUpdates: out.noUpdates = true; break;
        case Kind::desktopIcon: keep(out.desktopIcon, true, "given with its opposite"); break;
        case Kind::noDesktopIcon: keep(out.desktopIcon, false, "given with its opposite"); break;
        case Kind::log: keep(out.log, std::string(value)); break;
        case Kind::dir:
            if (auto folder = installFolder(value)) keep(out.dir, std::move(*folder));
            else fail("folder refused");
            break;
        case Kind::lang:
            if (auto code = langCode(value)) keep(out.lang, std::move(*code));
            else fail("not a language");
            break;
        case Kind::ignored:
        case Kind::refused: break;
        }
    }
    return out;
}
