// The language chooser seen from outside: its layout at two resolutions, the keys it
// answers and the wizard each choice leads to, and closing without a trace.
#include <gtest/gtest.h>

#include <set>

#include "checks.h"
#include "installation.h"
#include "lang.h"
#include "setup_ui.h"

using namespace drv;

namespace {

// Drives the real installer from another process and judges its language chooser by what windows,
// keys and the disk show. Each test starts a process, waits for the VLLang window, collects its
// controls and kills the process at the end. Keys land wherever the focus is, so the tests wait
// for a radio to hold it before pressing any. The table of picks follows a choice on into the
// VLSetup wizard, while the closing test compares folder listings taken before and after the run.
int scaledAt(int v, int d) { return v * d / 96; }

// Measures are written for 96 dpi and scaled by d / 96, so at 144 the client area of 340 by 230
// must be 510 by 345. Each measure used is even, so the integer division drops nothing at either
// resolution.
TEST(Chooser, LayoutAtEachResolution) {
    struct Control { const char* cls; const char* text; LONG_PTR style; int x, y, w, h, id; };
    // In the same order as kids below, which is paired with it by index. WS_GROUP on the first
    // radio and again on OK bounds the arrow keys' group to the three radios.
    const Control controls[5] = {
        {"Static", "زمان هەڵبژێرە  ·  Ziman hilbijêre", 0, 24, 18, 292, 24, 0},
        {"Button", "سۆرانی", WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 24, 52, 292, 28, 11},
        {"Button", "بادینی", BS_AUTORADIOBUTTON, 24, 84, 292, 28, 12},
        {"Button", "Kurmancî", BS_AUTORADIOBUTTON, 24, 116, 292, 28, 13},
        {"Button", "OK", WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 216, 176, 100, 32, 1},
    };
    for (int d : {96, 144}) {
        SCOPED_TRACE(d);
        setDpi(d);
        Proc p = start(velmoraExe());
        Chooser c = chooserControls(waitWindow(p.pid, L"VLLang"));
        ASSERT_TRUE(c.ok) << describeProcess(p);
        RECT client{};
        GetClientRect(c.wnd, &client);
        EXPECT_EQ(client.right, scaledAt(340, d));
        EXPECT_EQ(client.bottom, scaledAt(230, d));
        EXPECT_EQ(text(c.wnd), L"Velmora");
        // Never mirrored, although the language in force is still Sorani.
        EXPECT_EQ(exStyle(c.wnd) & WS_EX_LAYOUTRTL, 0);
        HWND kids[5] = {c.prompt, c.radios[0], c.radios[1], c.radios[2], c.ok};
        for (int i = 0; i < 5; i++) {
            const Control& want = controls[i];
            SCOPED_TRACE(want.text);
            EXPECT_EQ(_wcsicmp(className(kids[i]).c_str(), widen(want.cls).c_str()), 0);
            EXPECT_EQ(narrow(text(kids[i])), want.text);
            // Compared whole, not by mask: a stray bit, such as WS_GROUP on the second radio,
            // fails here.
            EXPECT_EQ(style(kids[i]), want.style | WS_CHILD | WS_VISIBLE);
            EXPECT_EQ(exStyle(kids[i]) & (WS_EX_RTLREADING | WS_EX_LAYOUTRTL | WS_EX_RIGHT), 0);
            EXPECT_EQ(GetDlgCtrlID(kids[i]), want.id);
            RECT r = rectInParent(kids[i]);
            EXPECT_EQ(r.left, scaledAt(want.x, d));
            EXPECT_EQ(r.top, scaledAt(want.y, d));
            EXPECT_EQ(r.right - r.left, scaledAt(want.w, d));
            EXPECT_EQ(r.bottom - r.top, scaledAt(want.h, d));
        }
        EXPECT_EQ(SendMessageW(c.radios[0], BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(SendMessageW(c.radios[1], BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(SendMessageW(c.radios[2], BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_TRUE(waitFor([&] { return focusOf(c.wnd) == c.radios[0]; }, seenIn(p)));
        kill(p);
        waitExit(p);
    }
    setDpi(96);
}

struct Pick {
    const char* label;
    // May be empty, as in the click cases, which choose by clickRadio instead.
    std::vector<UINT> keys; // pressed in the chooser, in order
    int clickRadio;         // -1: none; then the OK button is clicked
    const char* lang;       // the wizard's language
};

// GoogleTest finds this by its name and shows the label in a failure instead of the raw bytes of
// the struct.
void PrintTo(const Pick& c, std::ostream* os) { *os << c.label; }

// Sorani, radio 0, has the focus at the start. Down moves to 1 and then 2; Up from 0 wraps round
// to 2, which gives Kurmanji and not the OK button.
const Pick picks[] = {
    {"enter_takes_sorani", {VK_RETURN}, -1, "ckb"},
    {"arrow_down_then_enter", {VK_DOWN, VK_RETURN}, -1, "bad"},
    {"arrow_down_twice_then_enter", {VK_DOWN, VK_DOWN, VK_RETURN}, -1, "kmr"},
    {"arrows_wrap_within_the_group", {VK_UP, VK_RETURN}, -1, "kmr"},
    {"escape_then_enter", {VK_ESCAPE, VK_RETURN}, -1, "ckb"},
    {"click_badini_then_ok", {}, 1, "bad"},
    {"click_kurmanji_then_ok", {}, 2, "kmr"},
};

class ChooserPick : public testing::TestWithParam<Pick> {};

TEST_P(ChooserPick, LeadsToTheWizardInThatLanguage) {
    const Pick& c = GetParam();
    // Dereferenced unchecked, so each lang in the table must be a code findLang knows.
    const Lang& want = *findLang(c.lang);
    Proc p = start(velmoraExe());
    Chooser ch = chooserControls(waitWindow(p.pid, L"VLLang"));
    ASSERT_TRUE(ch.ok) << describeProcess(p);
    // Keys go where the focus is: on the Sorani radio once the chooser is ready.
    ASSERT_TRUE(waitFor([&] { return focusOf(ch.wnd) == ch.radios[0]; }, seenIn(p)));
    for (UINT k : c.keys) key(k);
    if (c.clickRadio >= 0) {
        click(ch.radios[c.clickRadio]);
        click(ch.ok);
    }
    HWND w = waitWindow(p.pid, L"VLSetup");
    ASSERT_TRUE(w) << describeProcess(p);
    EXPECT_TRUE(topWindows(p.pid, L"VLLang").empty()); // the chooser is gone, not hidden
    EXPECT_EQ(narrow(text(w)), want.Title);
    EXPECT_EQ((exStyle(w) & WS_EX_LAYOUTRTL) != 0, want.RTL);
    Wizard z = wizardControls(w);
    ASSERT_TRUE(z.head) << describeProcess(p);
    EXPECT_EQ(narrow(text(z.head)), want.Welcome);
    kill(p);
}

// The labels become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Table, ChooserPick, testing::ValuesIn(picks),
                         [](const auto& info) { return std::string(info.param.label); });

// Coming back to the chooser gives the focus back to the radio that had it, never to
// the window, where arrows and a screen reader find nothing.
TEST(Chooser, ComingBackGivesTheFocusBack) {
    Proc p = start(velmoraExe());
    Chooser c = chooserControls(waitWindow(p.pid, L"VLLang"));
    ASSERT_TRUE(c.ok) << describeProcess(p);
    ASSERT_TRUE(waitFor([&] { return focusOf(c.wnd) == c.radios[0]; }, seenIn(p)));
    // Moves off the radio that has the focus at the start, so that merely focusing the first one
    // again would not pass.
    key(VK_DOWN);
    ASSERT_TRUE(waitFor([&] { return focusOf(c.wnd) == c.radios[1]; }, seenIn(p)));
    // Sent straight to the window, with no other window involved. SendMessageW returns once the
    // message is handled, so the focus can be checked without waiting.
    SendMessageW(c.wnd, WM_ACTIVATE, WA_INACTIVE, 0);
    SendMessageW(c.wnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(focusOf(c.wnd), c.radios[1]) << describeWindow(c.wnd);
    kill(p);
}

TEST(Chooser, EscapeLeavesItOpenWithTheSameTick) {
    Proc p = start(velmoraExe());
    Chooser c = chooserControls(waitWindow(p.pid, L"VLLang"));
    ASSERT_TRUE(c.ok) << describeProcess(p);
    // Kurmanji rather than the default, so that a fall back to Sorani would show.
    click(c.radios[2]);
    ASSERT_TRUE(waitFor([&] { return focusOf(c.wnd) == c.radios[2]; }, seenIn(p)));
    key(VK_ESCAPE);
    // The checks below expect no change, which would also hold if Escape had not been handled yet.
    ASSERT_TRUE(syncKeys(c.wnd)) << describeProcess(p);
    EXPECT_TRUE(IsWindowVisible(c.wnd));
    EXPECT_EQ(SendMessageW(c.radios[2], BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(topWindows(p.pid, L"VLSetup").empty());
    EXPECT_FALSE(waitExit(p, 0ms));
    kill(p);
}

// Every file under a folder with its size and last write time.
std::set<std::wstring> tree(const std::wstring& dir) {
    std::set<std::wstring> out;
    WIN32_FIND_DATAW f;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &f);
    // A missing folder gives the same empty set as an empty one, so where the difference matters
    // the caller has to ask exists.
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        std::wstring name = f.cFileName;
        // Following these two entries would make the recursion endless.
        if (name == L"." || name == L"..") continue;
        std::wstring path = dir + L"\\" + name;
        if (f.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Folders are listed too, marked by a closing backslash, so a new empty one makes the
            // sets differ. Their times are left out.
            out.insert(path + L"\\");
            auto sub = tree(path);
            out.insert(sub.begin(), sub.end());
        } else {
            out.insert(path + L" " + std::to_wstring(f.nFileSizeLow) + L" " +
                       std::to_wstring(f.ftLastWriteTime.dwLowDateTime));
        }
    } while (FindNextFileW(h, &f));
    FindClose(h);
    return out;
}

TEST(Chooser, ClosingInAnyWayEndsWithNothingWritten) {
    enum How { closeMessage, systemMenu, altF4 };
    for (How how : {closeMessage, systemMenu, altF4}) {
        SCOPED_TRACE(how);
        makeDirs(L"C:\\chooser-temp");
        // Taken before the start, so that whatever the process adds, changes or removes there
        // shows.
        auto before = tree(L"C:\\users");
        Proc p = start(velmoraExe(), {}, {{L"TMP", L"C:\\chooser-temp"}, {L"TEMP", L"C:\\chooser-temp"},
                                          {L"LOCALAPPDATA", L"C:\\chooser-lad"}});
        Chooser c = chooserControls(waitWindow(p.pid, L"VLLang"));
        ASSERT_TRUE(c.ok) << describeProcess(p);
        // A choice made but not confirmed must not be written either.
        click(c.radios[2]);
        ASSERT_TRUE(waitFor([&] { return focusOf(c.wnd) == c.radios[2]; }, seenIn(p)));
        if (how == closeMessage) PostMessageW(c.wnd, WM_CLOSE, 0, 0);
        if (how == systemMenu) PostMessageW(c.wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        if (how == altF4) key(VK_F4, true);
        EXPECT_TRUE(exitsWith(p, 0));
        EXPECT_TRUE(topWindows(p.pid, L"VLSetup").empty());
        EXPECT_TRUE(tree(L"C:\\chooser-temp").empty());
        // The test never creates this folder, so its mere presence would mean the run had made it.
        EXPECT_FALSE(exists(L"C:\\chooser-lad"));
        EXPECT_EQ(tree(L"C:\\users"), before);
        EXPECT_FALSE(regValueNames(inst::uninstallKey).has_value());
        kill(p);
    }
}

} // namespace
