// The setup wizard seen from outside: its pages in each language, the folder it
// proposes and accepts, its questions on closing, its reaction to the worker's
// messages, and its keys. Where a page can only be seen while an install runs, the
// worker is held before its first step (ThreadHold) and the driver speaks for it, so
// these cases hold whatever the worker would do.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <oleacc.h>

#include <algorithm>

#include "checks.h"
#include "install.h"
#include "installation.h"
#include "lang_order.h"
#include "setup_ui.h"

using namespace drv;

namespace {

Wizard openAt(Proc& p, int lng, const std::map<std::wstring, std::wstring>& env = {}) {
    p = start(velmoraExe(), {}, env);
    Wizard z = openWizard(p, lng);
    // The focus is on Next before the wizard is shown, and the wizard is visible before
    // it is made the foreground window, which is the one keys go to.
    if (z.next)
        waitUntil([&] { return z.page() == 0 && focusOf(z.wnd) == z.next && GetForegroundWindow() == z.wnd; });
    return z;
}

// Moves to page 1 and waits until it is ready for keys.
testing::AssertionResult toFolderPage(const Wizard& z) {
    click(z.next);
    return waitFor([&] { return z.page() == 1 && focusOf(z.wnd) == z.next; }, [&] { return describeWindow(z.wnd); });
}

// The wizard's message box: its text, its caption and whether it asks yes or no.
struct Box {
    HWND wnd = nullptr;
    std::string text, caption;
    bool yesNo = false;
};

Box waitBox(const Proc& p) {
    Box b;
    b.wnd = waitMessageBox(p.pid);
    if (!b.wnd) return b;
    b.text = narrow(messageBoxText(b.wnd));
    b.caption = narrow(text(b.wnd));
    b.yesNo = GetDlgItem(b.wnd, IDYES) && GetDlgItem(b.wnd, IDNO);
    return b;
}

bool noBox(const Proc& p) { return !waitMessageBox(p.pid, 0ms); }

// Control c's name as the system's accessibility layer (oleacc) gives it to a screen
// reader, in UTF-8; empty when it gives none.
std::string accessibleName(HWND c) {
    IAccessible* acc = nullptr;
    if (AccessibleObjectFromWindow(c, DWORD(OBJID_CLIENT), __uuidof(IAccessible), reinterpret_cast<void**>(&acc)) != S_OK)
        return "";
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::string out;
    if (acc->get_accName(self, &name) == S_OK && name) out = narrow(name);
    SysFreeString(name);
    acc->Release();
    return out;
}

// ---------------------------------------------------------------------------------------
// The pages, controls and styles in each language.

class WizardPages : public testing::TestWithParam<int> {};

TEST_P(WizardPages, ShowTheirControlsTextsAndFocus) {
    const int li = GetParam();
    const Lang& L = langAt(li);
    Proc p;
    Wizard z = openAt(p, li, {{L"LOCALAPPDATA", L"C:\\Users\\a\\AppData\\Local"}});
    ASSERT_TRUE(z.next) << describeProcess(p);

    // Window and controls as made.
    EXPECT_EQ(narrow(text(z.wnd)), L.Title);
    EXPECT_EQ((exStyle(z.wnd) & WS_EX_LAYOUTRTL) != 0, L.RTL);
    RECT client{};
    GetClientRect(z.wnd, &client);
    EXPECT_EQ(client.right, 540);
    EXPECT_EQ(client.bottom, 400);
    // Footer buttons (`widens`) may be wider than made where their texts need it.
    struct Made { HWND w; const wchar_t* cls; LONG_PTR style; int x, y, cx, cy, id; const char* what; bool widens = false; };
    const Made made[] = {
        {z.head, L"Static", 0, 28, 102, 484, 34, 0, "head"},
        {z.body, L"Static", 0, 28, 142, 484, 130, 0, "body"},
        {z.dir, L"Edit", WS_TABSTOP | ES_AUTOHSCROLL, 28, 212, 370, 30, 0, "dir"},
        {z.browse, L"Button", WS_TABSTOP, 406, 211, 106, 32, 104, "browse"},
        {z.desk, L"Button", WS_TABSTOP | BS_AUTOCHECKBOX, 28, 256, 484, 28, 0, "desk"},
        {z.bar, L"msctls_progress32", WS_TABSTOP, 28, 216, 484, 22, 0, "bar"},
        {z.launch, L"Button", WS_TABSTOP | BS_AUTOCHECKBOX, 28, 236, 484, 28, 0, "launch"},
        {z.back, L"Button", WS_TABSTOP, 196, 354, 104, 32, 101, "back", true},
        {z.next, L"Button", WS_TABSTOP | BS_DEFPUSHBUTTON, 304, 354, 104, 32, 102, "next", true},
        {z.cancel, L"Button", WS_TABSTOP, 420, 354, 96, 32, 103, "cancel", true},
        // Shown only while an app runs from the proposed folder (WizardFolder).
        {z.running, L"Static", 0, 28, 290, 484, 44, 105, "running"},
        // Never shown: they name the folder box and the bar.
        {z.dirLabel, L"Static", 0, 28, 212, 370, 30, 106, "folder label"},
        {z.barLabel, L"Static", 0, 28, 216, 484, 22, 107, "bar label"},
    };
    for (const Made& m : made) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(_wcsicmp(className(m.w).c_str(), m.cls), 0);
        const LONG_PTR own = WS_TABSTOP | 0xFFFF; // the bits given, besides WS_CHILD and WS_VISIBLE
        EXPECT_EQ(style(m.w) & own, m.style);
        EXPECT_TRUE(style(m.w) & WS_CHILD);
        EXPECT_EQ(GetDlgCtrlID(m.w), m.id);
        RECT r = rectInParent(m.w);
        if (m.widens) {
            EXPECT_GE(r.right - r.left, m.cx);
        } else {
            EXPECT_EQ(r.left, m.x);
            EXPECT_EQ(r.right - r.left, m.cx);
        }
        EXPECT_EQ(r.top, m.y);
        EXPECT_EQ(r.bottom - r.top, m.cy);
        const LONG_PTR ex = exStyle(m.w);
        if (m.w == z.dir) {
            // Left to right inside the mirrored window, with the sunken edge.
            EXPECT_EQ(ex & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING), 0);
            EXPECT_TRUE(ex & WS_EX_CLIENTEDGE);
        } else {
            EXPECT_EQ((ex & WS_EX_RTLREADING) != 0, L.RTL);
        }
    }
    // The footer still ends where made, and a wider button pushes the ones inward of it
    // along, keeping the gaps as made: cancel, next, back from the edge inward.
    int right = made[9].x + made[9].cx;
    for (int i = 9; i >= 7; i--) {
        SCOPED_TRACE(made[i].what);
        RECT r = rectInParent(made[i].w);
        EXPECT_EQ(r.right, right);
        if (i > 7) right = r.left - (made[i].x - (made[i - 1].x + made[i - 1].cx));
    }
    EXPECT_EQ(narrow(text(z.back)), L.RTL ? std::string(L.Back) : "‹ " + std::string(L.Back));
    EXPECT_EQ(narrow(text(z.browse)), L.Browse);
    EXPECT_EQ(narrow(text(z.desk)), L.Desktop);
    EXPECT_EQ(narrow(text(z.launch)), L.Launch);
    EXPECT_EQ(narrow(text(z.cancel)), L.Cancel);
    EXPECT_EQ(text(z.dir), L"C:\\Users\\a\\AppData\\Local\\Programs\\Velmora");
    EXPECT_EQ(SendMessageW(z.desk, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(z.launch, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(z.bar, PBM_GETRANGE, FALSE, 0), 100);
    // What a screen reader calls the box and the bar: the label right before each.
    EXPECT_EQ(accessibleLabel(z.dir), z.dirLabel);
    EXPECT_EQ(GetWindow(z.dir, GW_HWNDPREV), z.dirLabel);
    EXPECT_EQ(narrow(text(z.dirLabel)), L.FolderHead);
    EXPECT_EQ(accessibleLabel(z.bar), z.barLabel);
    EXPECT_EQ(GetWindow(z.bar, GW_HWNDPREV), z.barLabel);
    EXPECT_EQ(narrow(text(z.barLabel)), L.Installing);
    // And as Wine's own accessibility layer reads them: it takes the label for a box (for
    // a bar it reads the bar's own text, where Windows takes the label too, as the rule
    // above says), and their own texts for the check box and the buttons.
    EXPECT_EQ(accessibleName(z.dir), L.FolderHead);
    EXPECT_EQ(accessibleName(z.desk), L.Desktop);
    EXPECT_EQ(accessibleName(z.next), L.Next);

    // The focus on each page: the default button, or the bar where nothing can be pressed.
    struct Page { std::string_view head, body, next; std::vector<HWND> visible; bool enabled; HWND focus; };
    const Page pages[4] = {
        {L.Welcome, L.WelcomeBody, L.Next, {z.cancel}, true, z.next},
        {L.FolderHead, L.FolderBody, L.Install, {z.dir, z.browse, z.desk, z.back, z.cancel}, true, z.next},
        {L.Installing, L.InstallingBody, L.Install, {z.bar}, false, z.bar},
        {L.DoneHead, L.DoneBody, L.Finish, {z.launch}, true, z.next},
    };
    auto expectPage = [&](int n) {
        SCOPED_TRACE("page " + std::to_string(n));
        const Page& pg = pages[n];
        ASSERT_TRUE(waitFor([&] { return z.page() == n; }, seenIn(p)));
        EXPECT_EQ(narrow(text(z.head)), pg.head);
        EXPECT_EQ(narrow(text(z.body)), pg.body);
        EXPECT_EQ(narrow(text(z.next)), pg.next);
        EXPECT_EQ(IsWindowEnabled(z.next) != 0, pg.enabled);
        for (const Made& m : made) {
            bool want = m.w == z.head || m.w == z.body || m.w == z.next;
            for (HWND v : pg.visible) want = want || v == m.w;
            EXPECT_EQ(IsWindowVisible(m.w) != 0, want) << m.what;
        }
        EXPECT_TRUE(waitFor([&] { return focusOf(z.wnd) == pg.focus; }, seenIn(p)));
        EXPECT_TRUE(IsWindowVisible(pg.focus) && IsWindowEnabled(pg.focus));
    };
    expectPage(0);
    click(z.next);
    expectPage(1);
    click(z.back);
    expectPage(0);
    click(z.next);
    expectPage(1);
    {
        ThreadHold hold(p.pid);
        ASSERT_TRUE(hold.attached());
        click(z.next);
        expectPage(2);
        EXPECT_TRUE(waitFor([&] { return hold.held() == 1; }, seenIn(p))); // one worker, not yet run
        EXPECT_EQ(progressPos(z.bar), 0);
        PostMessageW(z.wnd, msgDone, 1, 0);
        expectPage(3);
        EXPECT_EQ(progressPos(z.bar), 100);
        // The ticks survive the page changes.
        EXPECT_EQ(SendMessageW(z.desk, BM_GETCHECK, 0, 0), BST_CHECKED);
        EXPECT_EQ(SendMessageW(z.launch, BM_GETCHECK, 0, 0), BST_CHECKED);
        // Closing the last page ends at once, without a question.
        PostMessageW(z.wnd, WM_CLOSE, 0, 0);
        EXPECT_TRUE(exitsWith(p, 0));
    }
    kill(p);
}

INSTANTIATE_TEST_SUITE_P(Language, WizardPages, testing::Values(0, 1, 2),
                         [](const auto& info) { return std::string(langCodes[info.param]); });

// ---------------------------------------------------------------------------------------
// The folder: proposed, typed, browsed.

TEST(WizardFolder, ProposedFromTheEnvironment) {
    struct Case { std::wstring local, profile, shown; bool accepted; };
    const Case cases[] = {
        {L"C:\\Users\\a\\AppData\\Local", L"C:\\Users\\b", L"C:\\Users\\a\\AppData\\Local\\Programs\\Velmora", true},
        {L"", L"C:\\Users\\a", L"C:\\Users\\a\\AppData\\Local\\Programs\\Velmora", true},
        {L"", L"", L"AppData\\Local\\Programs\\Velmora", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.shown));
        Proc p;
        Wizard z = openAt(p, 2, {{L"LOCALAPPDATA", c.local}, {L"USERPROFILE", c.profile}});
        ASSERT_TRUE(z.next) << describeProcess(p);
        ASSERT_TRUE(toFolderPage(z));
        EXPECT_EQ(text(z.dir), c.shown);
        ThreadHold hold(p.pid);
        click(z.next);
        if (c.accepted) {
            EXPECT_TRUE(waitFor([&] { return z.page() == 2 && hold.held() == 1; }, seenIn(p)));
        } else {
            Box b = waitBox(p);
            ASSERT_TRUE(b.wnd) << describeProcess(p);
            EXPECT_EQ(b.text, langAt(2).ErrFolder);
            EXPECT_EQ(z.page(), 1);
            EXPECT_EQ(hold.held(), 0);
        }
        kill(p);
    }
}

// Next with this text on the folder page of a wizard whose workers are held: an accepted
// text starts one more worker, for which the driver reports a failure; either way the
// error box shows over the page it came from and the wizard is back on page 1 with the
// text as typed.
testing::AssertionResult typedTextChecked(const Proc& p, const Wizard& z, const ThreadHold& hold,
                                          const std::wstring& typed, bool accepted) {
    const Lang& L = langAt(0);
    int workers = hold.held();
    setText(z.dir, typed);
    click(z.next);
    if (accepted) {
        if (auto started = waitFor([&] { return z.page() == 2 && hold.held() == workers + 1; }, seenIn(p)); !started)
            return started << " (no worker started)";
        EXPECT_EQ(text(z.dir), typed);
        PostMessageW(z.wnd, msgDone, 0, 0);
    }
    Box b = waitBox(p);
    if (!b.wnd) return testing::AssertionFailure() << "no error box; " << describeProcess(p);
    EXPECT_EQ(b.text, L.ErrFolder);
    EXPECT_EQ(b.caption, L.Title);
    EXPECT_FALSE(b.yesNo);
    EXPECT_EQ(z.page(), accepted ? 2 : 1);
    EXPECT_EQ(hold.held(), workers + accepted);
    pressButton(b.wnd, IDOK);
    if (auto back = waitFor([&] { return noBox(p) && z.page() == 1; }, seenIn(p)); !back) return back;
    EXPECT_EQ(text(z.dir), typed);
    return testing::AssertionSuccess();
}

TEST(WizardFolder, TypedTextIsCheckedBeforeAnyWorkerStarts) {
    struct Case { std::wstring typed; bool accepted; };
    const Case cases[] = {
        {L"", false},
        {L"   ", false},
        {L"\t", false},
        {L"Apps", false},
        {L"AppData\\Local\\Programs\\Velmora", false},
        {L"C:", false},
        {L"C:Apps", false},
        {L"\\Apps", false},
        {L"/Apps", false},
        {L"  D:\\Apps  ", true},
        {L"D:\\Apps\\VELMORA", true},
        {L"D:\\Apps\\Velmora\\", true},
        {L"\\\\server\\share", true},
        {L"C:\\My Apps\\کوردی", true},
        {L"C:\\a<b>", true}, // for the system to refuse, not the wizard
        // Folders the system could make but not remove again by ordinary means.
        {L"C:\\CON", false},
        {L"C:\\Apps\\nul.txt", false},
        {L"C:\\Apps.", false},
        {L"C:\\Apps \\x", false},
        {L"\\\\?\\C:\\Apps", false},
        {L"\\\\.\\C:\\Apps", false},
        {L"C:\\" + std::wstring(300, L'a'), false},
        {L"C:\\CONSOLE", true},
        // Uninstalling deletes the data folder, here C:\lad\Velmora, with all inside.
        {L"C:\\lad", false},
        {L"c:/LAD/velmora/", false},
        {L"C:\\lad\\Velmora\\inside", false},
        {L"C:\\", true},
        {L"C:\\lad\\Programs", true},
    };
    Proc p;
    Wizard z = openAt(p, 0, {{L"LOCALAPPDATA", L"C:\\lad"}});
    ASSERT_TRUE(z.next) << describeProcess(p);
    ASSERT_TRUE(toFolderPage(z));
    ThreadHold hold(p.pid);
    ASSERT_TRUE(hold.attached());
    for (const Case& c : cases) {
        SCOPED_TRACE("[" + narrow(c.typed) + "]");
        ASSERT_TRUE(typedTextChecked(p, z, hold, c.typed, c.accepted));
    }
    EXPECT_FALSE(exists(L"C:\\My Apps"));
    kill(p);
}

// The data folder spelled otherwise: through a link to its parent, a short name, or
// the host's own path through Wine's Z: drive, with and without the data folder made.
// (Wine 8 makes no junction: FSCTL_SET_REPARSE_POINT fails with ERROR_NOT_SUPPORTED,
// CreateSymbolicLinkW and its interpreter's mklink make nothing, so the host's link
// stands in for both kinds.)
TEST(WizardFolder, TheDataFolderIsRefusedUnderAnySpelling) {
    const std::wstring lad = L"C:\\Local Application Data", link = L"C:\\to local";
    makeDirs(lad);
    ASSERT_TRUE(hostSymlink(lad, link));
    wchar_t shortName[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(lad.c_str(), shortName, MAX_PATH), 0u);
    const std::wstring shortLad = shortName;
    ASSERT_NE(shortLad, lad);
    std::wstring hostLad = L"Z:" + hostPath(lad);
    std::replace(hostLad.begin(), hostLad.end(), L'/', L'\\');
    struct Case { std::wstring typed; bool accepted; };
    const Case cases[] = {
        {link, false},
        {link + L"\\Velmora", false},
        {link + L"\\velmora\\inside", false},
        {shortLad, false},
        {shortLad + L"\\VELMORA", false},
        {hostLad, false},
        {hostLad + L"\\Velmora\\inside", false},
        // Beside the data folder, under the same parent: the default's place.
        {link + L"\\Programs", true},
        {shortLad + L"\\Programs\\Velmora", true},
        {hostLad + L"\\Programs", true},
    };
    Proc p;
    Wizard z = openAt(p, 0, {{L"LOCALAPPDATA", lad}});
    ASSERT_TRUE(z.next) << describeProcess(p);
    ASSERT_TRUE(toFolderPage(z));
    ThreadHold hold(p.pid);
    ASSERT_TRUE(hold.attached());
    for (bool made : {false, true}) {
        if (made) makeDirs(lad + L"\\Velmora");
        for (const Case& c : cases) {
            SCOPED_TRACE("[" + narrow(c.typed) + "]" + (made ? " with the data folder made" : ""));
            ASSERT_TRUE(typedTextChecked(p, z, hold, c.typed, c.accepted));
        }
    }
    EXPECT_FALSE(exists(lad + L"\\Programs"));
    kill(p);
}

TEST(WizardFolder, AFolderTheSystemRefusesIsReportedAndTheTextKept) {
    const std::wstring cases[] = {
        L"C:\\a<b>", L"C:\\refused\\what?", L"C:\\refused\\x|y", L"C:\\refused\\\"quoted\"",
        L"C:\\refused\\star*",
    };
    const Lang& L = langAt(2);
    Proc p;
    Wizard z = openAt(p, 2);
    ASSERT_TRUE(z.next) << describeProcess(p);
    ASSERT_TRUE(toFolderPage(z));
    for (const std::wstring& typed : cases) {
        SCOPED_TRACE(narrow(typed.substr(0, 40)));
        setText(z.dir, typed);
        click(z.next);
        // The worker's own failure: the box shows over the progress page.
        Box b = waitBox(p);
        ASSERT_TRUE(b.wnd) << describeProcess(p);
        EXPECT_EQ(b.text, L.ErrFolder);
        EXPECT_EQ(z.page(), 2);
        pressButton(b.wnd, IDOK);
        ASSERT_TRUE(waitFor([&] { return noBox(p) && z.page() == 1; }, seenIn(p)));
        EXPECT_EQ(text(z.dir), typed);
        EXPECT_TRUE(IsWindowEnabled(z.next));
    }
    EXPECT_FALSE(waitExit(p, 0ms)); // still running
    kill(p);
}

TEST(WizardFolder, BrowsingAppliesTheProductFolderRule) {
    makeDirs(L"C:\\Pick\\VELMORA");
    makeDirs(L"C:\\Pick\\کوردی");
    wchar_t desktop[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, desktop);
    const std::wstring drive = L" (C:)";
    struct Case { std::vector<std::wstring> item; bool ok; std::wstring shown; };
    const Case cases[] = {
        {{L"Desktop", L"My Computer", drive}, false, L"D:\\Before"},  // cancelled: unchanged
        {{L"Desktop"}, true, std::wstring(desktop) + L"\\Velmora"},
        {{L"Desktop", L"My Computer", drive}, true, L"C:\\Velmora"},
        {{L"Desktop", L"My Computer", drive, L"Pick", L"VELMORA"}, true, L"C:\\Pick\\VELMORA"},
        {{L"Desktop", L"My Computer", drive, L"Pick", L"کوردی"}, true, L"C:\\Pick\\کوردی\\Velmora"},
        {{L"Desktop", L"My Computer"}, true, L"D:\\Before"}, // no file system path: unchanged
    };
    const Lang& L = langAt(1);
    Proc p;
    Wizard z = openAt(p, 1);
    ASSERT_TRUE(z.next) << describeProcess(p);
    ASSERT_TRUE(toFolderPage(z));
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.item.back()) + (c.ok ? " OK" : " Cancel"));
        setText(z.dir, L"D:\\Before");
        click(z.browse);
        HWND dlg = waitMessageBox(p.pid);
        ASSERT_TRUE(dlg) << describeProcess(p);
        EXPECT_EQ(GetWindow(dlg, GW_OWNER), z.wnd);
        bool titled = false;
        for (HWND k : children(dlg)) titled = titled || narrow(text(k)) == L.BrowseTitle;
        EXPECT_TRUE(titled);
        HWND tree = childByClassIndex(dlg, L"SysTreeView32", 0);
        HTREEITEM item = treeFind(tree, c.item);
        ASSERT_TRUE(item) << describeWindow(dlg);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        pressButton(dlg, c.ok ? IDOK : IDCANCEL);
        ASSERT_TRUE(waitFor([&] { return noBox(p); }, seenIn(p)));
        ASSERT_TRUE(sync(z.next)) << describeProcess(p);
        EXPECT_EQ(text(z.dir), c.shown);
        EXPECT_EQ(z.page(), 1);
    }
    kill(p);
}

// The line that says the install will close the app: shown only while a copy runs from
// the folder the box proposes (its Velmora.exe or one an upgrade set aside), looked for
// again as the text changes and while the page shows; never on a network drive.
TEST(WizardFolder, SaysWhileAnAppRunsFromTheProposedFolder) {
    const std::wstring dir = L"C:\\Apps Ş\\Velmora", share = L"N:\\Velmora";
    ASSERT_TRUE(copyTo(fakeAppExe(), dir + L"\\Velmora.exe"));
    ASSERT_TRUE(copyTo(fakeAppExe(), dir + L"\\Velmora.exe.old.12-34"));
    ASSERT_EQ(GetDriveTypeW(L"N:\\"), DRIVE_REMOTE) << "the template prefix has no network drive";
    ASSERT_TRUE(copyTo(fakeAppExe(), share + L"\\Velmora.exe"));
    const Lang& L = langAt(1);
    Proc p;
    Wizard z = openAt(p, 1);
    ASSERT_TRUE(z.next) << describeProcess(p);
    EXPECT_EQ(narrow(text(z.running)), L.FolderRunning);
    ASSERT_TRUE(toFolderPage(z));
    auto shown = [&] { return IsWindowVisible(z.running) != 0; };
    auto seen = [&] { return describeWindow(z.wnd); };
    // The box's text is looked at as it changes: the parent typed, the rule adds Velmora.
    setText(z.dir, L"C:\\Apps Ş");
    EXPECT_FALSE(shown());

    Proc app = start(dir + L"\\Velmora.exe");
    ASSERT_TRUE(waitWindow(app.pid, L"VLApp")) << describeProcess(app);
    EXPECT_TRUE(waitFor(shown, seen));
    // Below the desktop box, above the footer, in the page's direction.
    RECT line = rectInParent(z.running), desk = rectInParent(z.desk), next = rectInParent(z.next);
    EXPECT_GE(line.top, desk.bottom);
    EXPECT_LT(line.bottom, next.top);
    EXPECT_TRUE(exStyle(z.running) & WS_EX_RTLREADING);
    setText(z.dir, L"C:\\Apps Ş\\Other");
    EXPECT_FALSE(shown());
    setText(z.dir, L"c:/apps ş/velmora/");
    EXPECT_TRUE(shown());
    // Only the folder page has it.
    click(z.back);
    ASSERT_TRUE(waitFor([&] { return z.page() == 0; }, seen));
    EXPECT_FALSE(shown());
    click(z.next);
    EXPECT_TRUE(waitFor([&] { return z.page() == 1 && shown(); }, seen));
    kill(app);
    ASSERT_TRUE(waitExit(app));
    EXPECT_TRUE(waitFor([&] { return !shown(); }, seen));

    // A copy set aside by an upgrade counts as well.
    Proc aside = start(dir + L"\\Velmora.exe.old.12-34");
    ASSERT_TRUE(waitWindow(aside.pid, L"VLApp")) << describeProcess(aside);
    EXPECT_TRUE(waitFor(shown, seen));
    // A copy on the network drive is never looked for, so never said.
    Proc remote = start(share + L"\\Velmora.exe");
    ASSERT_TRUE(waitWindow(remote.pid, L"VLApp")) << describeProcess(remote);
    setText(z.dir, share);
    EXPECT_FALSE(shown());
    kill(aside);
    kill(remote);
    kill(p);
}

// ---------------------------------------------------------------------------------------
// Closing and cancelling.

struct Leave {
    const char* label;
    int page;          // 0 or 1
    bool byCancel;     // the Cancel button, else a close request (title bar, Alt+F4)
};

void PrintTo(const Leave& c, std::ostream* os) { *os << c.label; }

const Leave leaves[] = {
    {"cancel_on_welcome", 0, true},
    {"close_on_welcome", 0, false},
    {"cancel_on_folder", 1, true},
    {"close_on_folder", 1, false},
};

class WizardLeave : public testing::TestWithParam<Leave> {};

TEST_P(WizardLeave, AsksAndEndsOnlyOnYes) {
    const Leave& c = GetParam();
    const Lang& L = langAt(1);
    Proc p;
    Wizard z = openAt(p, 1);
    ASSERT_TRUE(z.next) << describeProcess(p);
    if (c.page == 1) {
        ASSERT_TRUE(toFolderPage(z));
        setText(z.dir, L"D:\\Keep this");
    }
    auto ask = [&] {
        if (c.byCancel) click(z.cancel);
        else PostMessageW(z.wnd, WM_CLOSE, 0, 0);
        return waitBox(p);
    };
    Box b = ask();
    ASSERT_TRUE(b.wnd) << describeProcess(p);
    EXPECT_EQ(b.text, L.CancelAsk);
    EXPECT_EQ(b.caption, L.Title);
    EXPECT_TRUE(b.yesNo);
    pressButton(b.wnd, IDNO);
    ASSERT_TRUE(waitFor([&] { return noBox(p); }, seenIn(p)));
    ASSERT_TRUE(sync(z.next)) << describeProcess(p);
    EXPECT_EQ(z.page(), c.page);
    EXPECT_TRUE(IsWindowVisible(z.wnd));
    if (c.page == 1) {
        EXPECT_EQ(text(z.dir), L"D:\\Keep this");
    }
    if (!c.byCancel) {
        // Alt+F4 is a close request too.
        ASSERT_TRUE(waitFor([&] { return focusOf(z.wnd) != nullptr; }, seenIn(p)));
        key(VK_F4, true);
        b = waitBox(p);
        ASSERT_TRUE(b.wnd) << describeProcess(p);
        EXPECT_EQ(b.text, L.CancelAsk);
        pressButton(b.wnd, IDNO);
        ASSERT_TRUE(waitFor([&] { return noBox(p); }, seenIn(p)));
    }
    b = ask();
    ASSERT_TRUE(b.wnd) << describeProcess(p);
    pressButton(b.wnd, IDYES);
    EXPECT_TRUE(exitsWith(p, 0));
    kill(p);
}

INSTANTIATE_TEST_SUITE_P(Table, WizardLeave, testing::ValuesIn(leaves),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(WizardLeave, NothingClosesTheInstallAndTheLastPageClosesAtOnce) {
    Proc p;
    Wizard z = openAt(p, 0);
    ASSERT_TRUE(z.next) << describeProcess(p);
    ASSERT_TRUE(toFolderPage(z));
    ThreadHold hold(p.pid);
    ASSERT_TRUE(hold.attached());
    click(z.next);
    ASSERT_TRUE(waitFor([&] { return z.page() == 2 && hold.held() == 1; }, seenIn(p)));
    EXPECT_FALSE(IsWindowVisible(z.cancel));
    PostMessageW(z.wnd, WM_CLOSE, 0, 0);
    PostMessageW(z.wnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    key(VK_F4, true);
    ASSERT_TRUE(syncKeys(z.wnd)) << describeProcess(p); // the posted ones come before keys
    EXPECT_TRUE(noBox(p));
    EXPECT_EQ(z.page(), 2);
    PostMessageW(z.wnd, msgDone, 1, 0);
    ASSERT_TRUE(waitFor([&] { return z.page() == 3; }, seenIn(p)));
    PostMessageW(z.wnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(exitsWith(p, 0));
    kill(p);
}

// ---------------------------------------------------------------------------------------
// The worker's messages.

TEST(WizardProgress, FollowsTheWorkersMessages) {
    const Lang& L = langAt(2);
    Proc p;
    Wizard z = openAt(p, 2);
    ASSERT_TRUE(z.next) << describeProcess(p);
    ASSERT_TRUE(toFolderPage(z));
    const std::wstring typed = L"  C:\\Typed Here  ";
    setText(z.dir, typed);
    ThreadHold hold(p.pid);
    ASSERT_TRUE(hold.attached());
    click(z.next);
    ASSERT_TRUE(waitFor([&] { return z.page() == 2 && hold.held() == 1; }, seenIn(p)));
    EXPECT_EQ(progressPos(z.bar), 0);
    for (int pct : inst::stepsUpTo()) {
        PostMessageW(z.wnd, msgProgress, pct, 0);
        EXPECT_TRUE(waitFor([&] { return progressPos(z.bar) == pct; }, seenIn(p))) << pct;
        EXPECT_EQ(z.page(), 2);
    }

    // Failure: the box over page 2, then page 1 with the text as typed.
    PostMessageW(z.wnd, msgDone, 0, 0);
    Box b = waitBox(p);
    ASSERT_TRUE(b.wnd) << describeProcess(p);
    EXPECT_EQ(b.text, L.ErrFolder);
    EXPECT_EQ(b.caption, L.Title);
    EXPECT_EQ(z.page(), 2);
    pressButton(b.wnd, IDOK);
    ASSERT_TRUE(waitFor([&] { return noBox(p) && z.page() == 1; }, seenIn(p)));
    EXPECT_EQ(text(z.dir), typed);
    EXPECT_TRUE(waitFor([&] { return focusOf(z.wnd) == z.next; }, seenIn(p)));

    // A second start: a new worker, the bar back at 0.
    PostMessageW(z.wnd, msgProgress, 77, 0);
    ASSERT_TRUE(waitFor([&] { return progressPos(z.bar) == 77; }, seenIn(p)));
    click(z.next);
    ASSERT_TRUE(waitFor([&] { return z.page() == 2 && hold.held() == 2; }, seenIn(p)));
    EXPECT_EQ(progressPos(z.bar), 0);
    PostMessageW(z.wnd, msgProgress, 40, 0);
    ASSERT_TRUE(waitFor([&] { return progressPos(z.bar) == 40; }, seenIn(p)));

    // Success: the last page with the bar full, whatever the last progress said.
    PostMessageW(z.wnd, msgDone, 1, 0);
    ASSERT_TRUE(waitFor([&] { return z.page() == 3; }, seenIn(p)));
    EXPECT_EQ(progressPos(z.bar), 100);
    EXPECT_TRUE(noBox(p));
    kill(p);
}

// ---------------------------------------------------------------------------------------
// Keys.

TEST(WizardKeys, EnterMovesOnEscapeDoesNothingTabFollowsTheMaking) {
    Proc p;
    Wizard z = openAt(p, 1);
    ASSERT_TRUE(z.next) << describeProcess(p);
    auto escapeIsIgnored = [&](int page) {
        key(VK_ESCAPE);
        ASSERT_TRUE(syncKeys(z.wnd)) << describeProcess(p);
        EXPECT_TRUE(noBox(p)) << page;
        EXPECT_EQ(z.page(), page);
        EXPECT_FALSE(waitExit(p, 0ms)) << page;
    };
    escapeIsIgnored(0);
    key(VK_RETURN);
    ASSERT_TRUE(waitFor([&] { return z.page() == 1 && focusOf(z.wnd) == z.next; }, seenIn(p)));
    escapeIsIgnored(1);

    // Tab visits the visible stops in the order they were made, from Next onwards.
    const HWND order[] = {z.cancel, z.dir, z.browse, z.desk, z.back, z.next};
    for (HWND want : order) {
        key(VK_TAB);
        EXPECT_TRUE(waitFor([&] { return focusOf(z.wnd) == want; }, seenIn(p)));
    }
    for (int i = 0; i < 2; i++) key(VK_TAB);
    ASSERT_TRUE(waitFor([&] { return focusOf(z.wnd) == z.dir; }, seenIn(p)));

    // Enter in the folder box starts the install; on page 2 it does nothing more.
    ThreadHold hold(p.pid);
    ASSERT_TRUE(hold.attached());
    key(VK_RETURN);
    ASSERT_TRUE(waitFor([&] { return z.page() == 2 && hold.held() == 1; }, seenIn(p)));
    key(VK_RETURN);
    escapeIsIgnored(2);
    EXPECT_EQ(hold.held(), 1);

    PostMessageW(z.wnd, msgDone, 1, 0);
    ASSERT_TRUE(waitFor([&] { return z.page() == 3 && focusOf(z.wnd) == z.next; }, seenIn(p)));
    escapeIsIgnored(3);
    key(VK_RETURN);
    EXPECT_TRUE(exitsWith(p, 0));
    kill(p);
}

// Leaving the wizard and coming back gives the focus back to the control that had it,
// or to the page's own one when that control is gone from the page; never to the window.
TEST(WizardKeys, ComingBackGivesTheFocusBack) {
    Proc p;
    Wizard z = openAt(p, 2);
    ASSERT_TRUE(z.next) << describeProcess(p);
    ASSERT_TRUE(toFolderPage(z));
    auto leaveAndComeBack = [&] {
        SendMessageW(z.wnd, WM_ACTIVATE, WA_INACTIVE, 0);
        SendMessageW(z.wnd, WM_ACTIVATE, WA_CLICKACTIVE, 0);
    };
    for (int i = 0; i < 2; i++) key(VK_TAB);
    ASSERT_TRUE(waitFor([&] { return focusOf(z.wnd) == z.dir; }, seenIn(p)));
    leaveAndComeBack();
    EXPECT_EQ(focusOf(z.wnd), z.dir) << describeWindow(z.wnd);
    // Page 2 with the folder box's focus kept from before: the bar takes it.
    ThreadHold hold(p.pid);
    ASSERT_TRUE(hold.attached());
    key(VK_RETURN);
    ASSERT_TRUE(waitFor([&] { return z.page() == 2 && focusOf(z.wnd) == z.bar; }, seenIn(p)));
    SendMessageW(z.wnd, WM_ACTIVATE, WA_INACTIVE, 0);
    PostMessageW(z.wnd, msgDone, 1, 0);
    ASSERT_TRUE(waitFor([&] { return z.page() == 3; }, seenIn(p)));
    SendMessageW(z.wnd, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(focusOf(z.wnd), z.next) << describeWindow(z.wnd);
    PostMessageW(z.wnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(exitsWith(p, 0));
    kill(p);
}

// ---------------------------------------------------------------------------------------
// A whole run with the real worker and startInstalled.

// The installed copy is swapped for the fake browser, which records that it started and
// ends. Whether it was started is settled once the wizard has ended, since it would have
// been started before: it is then still running, a child of the wizard, or has written
// its log. Nothing that must not happen is waited for.
bool finishStarts(bool launchTicked, bool byClose, std::source_location at = std::source_location::current()) {
    auto trace = calledFrom(at);
    Proc p;
    Wizard z = openAt(p, 2);
    if (!z.next || !toFolderPage(z)) return false;
    const std::wstring typed = L"  C:\\My Apps\\کوردی  ", dir = L"C:\\My Apps\\کوردی\\Velmora";
    setText(z.dir, typed);
    click(z.next);
    EXPECT_TRUE(waitFor([&] { return z.page() == 3; }, seenIn(p)));
    EXPECT_EQ(progressPos(z.bar), 100);
    EXPECT_EQ(readBytes(dir + L"\\velmora.dat"), std::optional<std::string>("kmr"));
    EXPECT_TRUE(copyTo(fakeBrowserExe(), dir + L"\\Velmora.exe"));
    if (!launchTicked) click(z.launch);
    EXPECT_TRUE(waitFor([&] { return (SendMessageW(z.launch, BM_GETCHECK, 0, 0) == BST_CHECKED) == launchTicked; }, seenIn(p)));
    if (byClose) PostMessageW(z.wnd, WM_CLOSE, 0, 0);
    else click(z.next);
    EXPECT_TRUE(exitsWith(p, 0));
    const std::wstring copy = dir + L"\\Velmora.exe";
    const auto kids = childProcesses(p.pid); // first: one that ended has logged before
    bool started = std::count(kids.begin(), kids.end(), L"velmora.exe") > 0 || !fakeBrowserLog(copy).empty();
    if (started) {
        EXPECT_TRUE(waitFor([&] { return !fakeBrowserLog(copy).empty(); }, [] { return "the copy runs, no log yet"; }));
        EXPECT_EQ(fakeBrowserLog(copy), std::vector<std::wstring>{L"\"" + copy + L"\""});
    }
    return started;
}

TEST(WizardInstall, FinishStartsTheInstalledCopyWhenTicked) { EXPECT_TRUE(finishStarts(true, false)); }
TEST(WizardInstall, FinishWithoutTheTickStartsNothing) { EXPECT_FALSE(finishStarts(false, false)); }
TEST(WizardInstall, ClosingTheLastPageStartsNothing) { EXPECT_FALSE(finishStarts(true, true)); }

TEST(WizardInstall, TheFolderRuleDecidesWhereItGoes) {
    struct Case { std::wstring typed, folder; };
    const Case cases[] = {
        {L"  C:\\Blank Apps  ", L"C:\\Blank Apps\\Velmora"},
        {L"C:\\Upper\\VELMORA", L"C:\\Upper\\VELMORA"},
        {L"C:\\Trailing\\Velmora\\", L"C:\\Trailing\\Velmora"},
        {L"C:/Forward/Apps", L"C:\\Forward\\Apps\\Velmora"},
        {L"C:/Mixed//x/..\\Velmora/", L"C:\\Mixed\\Velmora"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.typed));
        Proc p;
        Wizard z = openAt(p, 1);
        ASSERT_TRUE(z.next) << describeProcess(p);
        ASSERT_TRUE(toFolderPage(z));
        setText(z.dir, c.typed);
        click(z.next);
        EXPECT_TRUE(waitFor([&] { return z.page() == 3; }, seenIn(p)));
        EXPECT_EQ(text(z.dir), c.typed);
        EXPECT_EQ(readBytes(c.folder + L"\\velmora.dat"), std::optional<std::string>("bad"));
        EXPECT_FALSE(exists(c.folder + L"\\Velmora")); // no second product folder
        // The worker was handed the cleaned folder.
        auto location = regValue(inst::uninstallKey, L"InstallLocation");
        EXPECT_EQ(location ? location->bytes : "", regSz(c.folder));
        PostMessageW(z.wnd, WM_CLOSE, 0, 0);
        EXPECT_TRUE(exitsWith(p, 0));
        kill(p);
    }
}

} // namespace
