// The setup command line read into options: each line of arguments against what it
// asks for, spelt as one text so that a table shows every field and the error at once.
#include <gtest/gtest.h>

#include "setupargs.h"

namespace {

// The options as "silent dir=C:\x\Velmora lang=bad ... ! ARG: REASON", set fields only.
std::string describe(const SetupOptions& o) {
    // Fields come out in a fixed order and not in the order of the arguments, so --uninstall
    // before --silent still reads "silent uninstall". Expected texts in the tables must follow the
    // order used here.
    std::string out;
    auto add = [&](const std::string& s) { out += (out.empty() ? "" : " ") + s; };
    if (o.silent) add("silent");
    if (o.uninstall) add("uninstall");
    if (o.dir) add("dir=" + *o.dir);
    if (o.lang) add("lang=" + *o.lang);
    // The icon choice has three states, so presence is tested before the value. Unset prints
    // nothing, which keeps "not asked" apart from an explicit no.
    if (o.desktopIcon) add(*o.desktopIcon ? "desktop-icon" : "no-desktop-icon");
    if (o.launch) add("launch");
    if (o.log) add("log=" + *o.log);
    if (o.noUpdates) add("no-updates");
    // The error goes last and does not replace the fields, so one text shows both what was
    // accepted and the first refusal, with the argument as it was typed.
    if (o.error) add("! " + o.error->arg + ": " + o.error->reason);
    return out;
}

// The arguments start with the first switch. The program's own path must not be among them,
// because a bare path is refused as not a switch.
struct Case {
    std::vector<std::string> args;
    std::string want;
};

void check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Brackets mark where each argument begins and ends, which tells "--dir C:\x" as one
        // argument from two and makes an empty one visible.
        std::string line;
        for (const std::string& a : c.args) line += "[" + a + "]";
        EXPECT_EQ(describe(parseSetupArgs(c.args)), c.want) << line;
    }
}

// Letter case does not matter in switches or language names, and the result holds one settled
// form: /LANG=BAD and --lang=kmr-Arab both give bad. A folder goes through the installFolder rule,
// so --dir=C:\Apps becomes C:\Apps\Velmora, while the log path is kept as typed. Switches such as
// /NORESTART and /SP- are accepted and set nothing.
TEST(SetupArgs, ReadsEverySwitchOfTheTableInEachSpelling) {
    check({
        {{}, ""},
        {{"--silent"}, "silent"},
        {{"/S"}, "silent"},
        {{"/s"}, "silent"},
        {{"/SILENT"}, "silent"},
        {{"/VerySilent"}, "silent"},
        {{"--SILENT"}, "silent"},
        {{"/VERY\xC5\xBFILENT"}, "silent"}, // U+017F LONG S folds to s, as in file names
        {{"--dir=C:\\Apps"}, "dir=C:\\Apps\\Velmora"},
        {{"/D=C:\\Program Files\\Velmora"}, "dir=C:\\Program Files\\Velmora"},
        {{"/DIR=d:/x//velmora\\"}, "dir=d:\\x\\velmora"},
        {{"--dir=\\\\server\\share"}, "dir=\\\\server\\share\\Velmora"},
        {{"--lang=ckb"}, "lang=ckb"},
        {{"/LANG=BAD"}, "lang=bad"},
        {{"--lang=Kmr"}, "lang=kmr"},
        {{"--lang=kmr-Arab"}, "lang=bad"},
        {{"--Lang=KMR-ARAB"}, "lang=bad"},
        {{"--desktop-icon"}, "desktop-icon"},
        {{"--No-Desktop-Icon"}, "no-desktop-icon"},
        {{"--launch"}, "launch"},
        {{"--no-updates"}, "no-updates"},
        {{"--log=C:\\temp\\setup log.txt"}, "log=C:\\temp\\setup log.txt"},
        {{"/log=setup.log"}, "log=setup.log"},           // not checked beyond being there
        {{"--log=C:\\a=b.txt"}, "log=C:\\a=b.txt"},      // the value is all after the first '='
        {{"--uninstall", "--silent", "--log=C:\\u.log"}, "silent uninstall log=C:\\u.log"},
        {{"/SUPPRESSMSGBOXES", "/NORESTART", "/NOCANCEL", "/SP-", "/CURRENTUSER", "/sp-"}, ""},
        {{"/VERYSILENT", "/SUPPRESSMSGBOXES", "/DIR=C:\\Tools", "/LANG=kmr", "--no-desktop-icon", "--launch",
          "--no-updates", "/LOG=C:\\l.txt"},
         "silent dir=C:\\Tools\\Velmora lang=kmr no-desktop-icon launch log=C:\\l.txt no-updates"},
    });
}

TEST(SetupArgs, AcceptsTheSameMeaningTwice) {
    check({
        {{"--silent", "/S", "/verysilent"}, "silent"},
        {{"--dir=C:\\x", "/D=C:\\x\\Velmora\\"}, "dir=C:\\x\\Velmora"},
        {{"--lang=bad", "/LANG=kmr-arab"}, "lang=bad"},
        {{"--desktop-icon", "--DESKTOP-ICON"}, "desktop-icon"},
        {{"--log=a.txt", "/LOG=a.txt"}, "log=a.txt"},
    });
}

// The two prefixes have separate sets of names: /verysilent is known but --verysilent is not, and
// --launch is known but /launch is not. An argument that starts with neither a dash nor a slash is
// "not a switch"; one that does but is not in the table is "unknown switch". /ALLUSERS has a
// reason of its own, with or without a value.
TEST(SetupArgs, RefusesWhatTheTableDoesNotHave) {
    check({
        {{"--frobnicate"}, "! --frobnicate: unknown switch"},
        {{"--all-users"}, "! --all-users: unknown switch"},
        {{"/ALLUSERS"}, "! /ALLUSERS: per-user only"},
        {{"/allusers=1"}, "! /allusers=1: per-user only"},
        {{"-silent"}, "! -silent: unknown switch"},
        {{"--S"}, "! --S: unknown switch"},
        {{"--verysilent"}, "! --verysilent: unknown switch"},
        {{"/launch"}, "! /launch: unknown switch"},
        {{"/UNINSTALL"}, "! /UNINSTALL: unknown switch"},
        {{"--silent "}, "! --silent : unknown switch"},
        {{"--dir C:\\x"}, "! --dir C:\\x: unknown switch"},
        {{"-"}, "! -: unknown switch"},
        {{"/"}, "! /: unknown switch"},
        {{"--"}, "! --: unknown switch"},
        {{"=x"}, "! =x: not a switch"},
        // A stray word, a bare folder or an empty argument is no switch either.
        {{"C:\\Apps"}, "! C:\\Apps: not a switch"},
        {{"silent"}, "! silent: not a switch"},
        {{""}, "! : not a switch"},
    });
}

// A switch that needs a value treats a missing one and an empty one alike, while a plain switch
// refuses even a bare equals sign, as in /S=. Blanks do count as a value, so --dir=   gets as far
// as the folder rule and fails there. Language values are not trimmed. The last row is 3 + 230 =
// 233 units long, past the limit of 211 before the product name is even added.
TEST(SetupArgs, RefusesMissingExtraAndBadValues) {
    check({
        {{"--dir"}, "! --dir: no value"},
        {{"--dir="}, "! --dir=: no value"},
        {{"/D="}, "! /D=: no value"},
        {{"/LANG"}, "! /LANG: no value"},
        {{"--log="}, "! --log=: no value"},
        {{"--silent=1"}, "! --silent=1: takes no value"},
        {{"/S="}, "! /S=: takes no value"},
        {{"/NORESTART=yes"}, "! /NORESTART=yes: takes no value"},
        {{"--uninstall=1"}, "! --uninstall=1: takes no value"},
        {{"--lang=xx"}, "! --lang=xx: not a language"},
        {{"--lang=ckb-Arab"}, "! --lang=ckb-Arab: not a language"},
        {{"--lang=kmr-Latn"}, "! --lang=kmr-Latn: not a language"},
        {{"--lang= ckb"}, "! --lang= ckb: not a language"},
        {{"--lang=Sorani"}, "! --lang=Sorani: not a language"},
        // Each refusal of the folder page's rule.
        {{"--dir=C:\\CON"}, "! --dir=C:\\CON: folder refused"},
        {{"--dir=C:\\a\\nul.txt\\b"}, "! --dir=C:\\a\\nul.txt\\b: folder refused"},
        {{"--dir=Apps\\Velmora"}, "! --dir=Apps\\Velmora: folder refused"},
        {{"--dir=C:Apps"}, "! --dir=C:Apps: folder refused"},
        {{"--dir=\\\\?\\C:\\Apps"}, "! --dir=\\\\?\\C:\\Apps: folder refused"},
        {{"--dir=C:\\Apps."}, "! --dir=C:\\Apps.: folder refused"},
        {{"--dir=   "}, "! --dir=   : folder refused"},
        {{"--dir=C:\\" + std::string(230, 'a')}, "! --dir=C:\\" + std::string(230, 'a') + ": folder refused"},
    });
}

// The first value stays and the later one is reported. --lang=kmr and --lang=kmr-Arab look alike
// but mean kmr and bad, so they conflict. The icon switches share one setting, and a clash between
// them has its own reason text.
TEST(SetupArgs, RefusesASecondMeaningAndKeepsTheFirst) {
    check({
        {{"--dir=C:\\a", "--dir=D:\\a"}, "dir=C:\\a\\Velmora ! --dir=D:\\a: given twice with different values"},
        // Folders compare as the rule gives them, byte for byte: another letter case is
        // another spelling the user did not mean twice.
        {{"--dir=C:\\a", "/D=c:\\A"}, "dir=C:\\a\\Velmora ! /D=c:\\A: given twice with different values"},
        {{"--lang=ckb", "/LANG=kmr"}, "lang=ckb ! /LANG=kmr: given twice with different values"},
        {{"--lang=kmr", "--lang=kmr-Arab"}, "lang=kmr ! --lang=kmr-Arab: given twice with different values"},
        {{"--log=a.txt", "--log=b.txt"}, "log=a.txt ! --log=b.txt: given twice with different values"},
        {{"--desktop-icon", "--no-desktop-icon"}, "desktop-icon ! --no-desktop-icon: given with its opposite"},
        {{"--no-desktop-icon", "--desktop-icon"}, "no-desktop-icon ! --desktop-icon: given with its opposite"},
    });
}

TEST(SetupArgs, KeepsTheFirstErrorAndReadsEverythingElse) {
    // Without --silent the caller uses the good switches, so each is read past any error.
    check({
        {{"--bogus", "--lang=xx", "--silent", "/ALLUSERS", "--dir=C:\\x", "--launch"},
         "silent dir=C:\\x\\Velmora launch ! --bogus: unknown switch"},
        {{"--dir=Apps", "--dir=C:\\x"}, "dir=C:\\x\\Velmora ! --dir=Apps: folder refused"},
        {{"--lang=kmr", "--lang=ckb", "--lang=xx"}, "lang=kmr ! --lang=ckb: given twice with different values"},
    });
}

} // namespace
