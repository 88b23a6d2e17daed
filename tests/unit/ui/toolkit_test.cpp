// Window helpers in process: reading order and edges of controls, the centred fixed-size
// window, window text, check boxes, and the flags message boxes are shown with.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "driver.h"
#include "envguard.h"
#include "lang.h"
#include "ui.h"
#include "unicode.h"
#include "win.h"

namespace {

class Toolkit : public testing::Test {
protected:
    void SetUp() override {
        initUI();
        registerClass("VLTest", DefWindowProcW);
    }
    void TearDown() override {
        wizWnd = nullptr;
        curLang = *findLang("ckb");
    }
};

TEST_F(Toolkit, ReadingOrderAndEdgesOfControls) {
    struct Case { const char* lang; bool onWizard; const char* cls; LONG_PTR ex; };
    const Case cases[] = {
        {"ckb", true, "STATIC", WS_EX_RTLREADING},
        {"bad", true, "BUTTON", WS_EX_RTLREADING},
        {"ckb", true, "EDIT", WS_EX_CLIENTEDGE},
        {"ckb", true, "Edit", WS_EX_RTLREADING}, // only the exact class name is an edit box here
        {"ckb", false, "BUTTON", 0},             // the chooser is never right to left
        {"ckb", false, "EDIT", WS_EX_CLIENTEDGE},
        {"kmr", true, "BUTTON", 0},
        {"kmr", true, "EDIT", WS_EX_CLIENTEDGE},
    };
    for (const Case& c : cases) {
        curLang = *findLang(c.lang);
        HWND parent = mainWindow("VLTest", "t", 200, 100, curLang.RTL && c.onWizard);
        wizWnd = c.onWizard ? parent : nullptr;
        HWND w = child(parent, c.cls, "x", WS_TABSTOP, 10, 20, 30, 40, 7, fontBody);
        EXPECT_EQ(GetWindowLongPtrW(w, GWL_EXSTYLE) & (WS_EX_RTLREADING | WS_EX_CLIENTEDGE), c.ex)
            << c.lang << " " << c.cls << " wizard " << c.onWizard;
        EXPECT_EQ(GetWindowLongPtrW(w, GWL_STYLE) & (WS_CHILD | WS_VISIBLE | WS_TABSTOP),
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP);
        EXPECT_EQ(GetDlgCtrlID(w), 7);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0)), fontBody);
        DestroyWindow(parent);
    }
}

TEST_F(Toolkit, MainWindowIsFixedSizeCentredAndMirroredOnRequest) {
    for (bool rtl : {false, true}) {
        HWND w = mainWindow("VLTest", "Velmora", 540, 400, rtl);
        RECT client{}, outer{};
        GetClientRect(w, &client);
        GetWindowRect(w, &outer);
        EXPECT_EQ(client.right, 540 * dpi / 96);
        EXPECT_EQ(client.bottom, 400 * dpi / 96);
        int W = outer.right - outer.left, H = outer.bottom - outer.top;
        EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - W) / 2);
        EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - H) / 2);
        LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
        EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME | WS_MAXIMIZEBOX | WS_VISIBLE),
                  WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
        EXPECT_EQ((GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0, rtl);
        EXPECT_EQ(getText(w), "Velmora");
        DestroyWindow(w);
    }
}

TEST_F(Toolkit, ClassCarriesIconsCursorAndWhiteBackground) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExW(hInst, L"VLTest", &wc));
    EXPECT_EQ(wc.hbrBackground, brWhite);
    EXPECT_EQ(wc.hCursor, LoadCursorW(nullptr, IDC_ARROW));
    EXPECT_EQ(wc.style, 0u);
}

TEST_F(Toolkit, TextAndCheckState) {
    HWND w = mainWindow("VLTest", "", 100, 100, false);
    HWND edit = child(w, "EDIT", "", 0, 0, 0, 50, 20, 0, fontBody);
    EXPECT_EQ(getText(edit), "");
    setText(edit, "C:\\Users\\کوردی\\Velmora");
    EXPECT_EQ(getText(edit), "C:\\Users\\کوردی\\Velmora");
    setText(edit, std::string("cut\0here", 8)); // a NUL makes a null string: the text is cleared
    EXPECT_EQ(getText(edit), "");

    HWND box = child(w, "BUTTON", "x", BS_AUTOCHECKBOX, 0, 30, 50, 20, 0, fontBody);
    EXPECT_FALSE(checked(box));
    setChecked(box, true);
    EXPECT_TRUE(checked(box));
    setChecked(box, false);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    HWND three = child(w, "BUTTON", "x", BS_AUTO3STATE, 0, 60, 50, 20, 0, fontBody);
    SendMessageW(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    EXPECT_FALSE(checked(three)); // only a full tick counts
    DestroyWindow(w);
}

// Room for texts: a row of buttons at the right edge, as the wizard's footer, widens
// inward for a long text and keeps its gaps; where every text fits nothing moves. Read
// back from outside the helpers, in the window's own coordinates.
TEST_F(Toolkit, ButtonsInARowWidenInwardAndKeepTheirGaps) {
    const std::string longText = "A text far longer than any of these buttons";
    struct Case { const char* what; bool rtl; std::string texts[3]; };
    const Case cases[] = {
        {"all fit", false, {"No", "Go", "Back"}},
        {"middle one long", false, {"No", longText, "Back"}},
        {"edge one long, mirrored", true, {longText, "Go", "Back"}},
    };
    struct Made { int x, w; };
    const Made made[3] = {{420, 96}, {304, 104}, {196, 104}}; // from the edge inward
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND w = mainWindow("VLTest", "", 540, 400, c.rtl);
        HWND b[3];
        int need[3];
        for (int i = 0; i < 3; i++) {
            b[i] = child(w, "BUTTON", c.texts[i], 0, made[i].x, 354, made[i].w, 32, 0, fontBody);
            need[i] = buttonWidth(b[i], {c.texts[i]});
        }
        int grown = 0; // how far the last one's left edge moves: all the growth
        for (int i = 0; i < 3; i++) grown += std::max(scaled(made[i].w), need[i]) - scaled(made[i].w);
        EXPECT_EQ(widenLeftward({{b[0], need[0]}, {b[1], need[1]}, {b[2], need[2]}}), grown);
        EXPECT_EQ(grown > 0, c.texts[0] == longText || c.texts[1] == longText);
        int right = scaled(made[0].x) + scaled(made[0].w);
        for (int i = 0; i < 3; i++) {
            SCOPED_TRACE(i);
            RECT r = drv::rectInParent(b[i]);
            EXPECT_EQ(r.right, right);
            EXPECT_EQ(r.right - r.left, std::max(scaled(made[i].w), need[i]));
            EXPECT_EQ(r.top, scaled(354));
            EXPECT_EQ(r.bottom - r.top, scaled(32));
            if (i < 2) right = r.left - (scaled(made[i].x) - scaled(made[i + 1].x) - scaled(made[i + 1].w));
        }
        DestroyWindow(w);
    }
}

// A button's need is its widest text in its own font with the control's margins beside
// it; a check box's includes its box.
TEST_F(Toolkit, ButtonWidthIsTheWidestTextInTheButtonsFont) {
    HWND w = mainWindow("VLTest", "", 300, 200, false);
    HWND push = child(w, "BUTTON", "", 0, 0, 0, 50, 20, 0, fontBody);
    HWND big = child(w, "BUTTON", "", 0, 0, 30, 50, 20, 0, fontTitle);
    HWND box = child(w, "BUTTON", "", BS_AUTOCHECKBOX, 0, 60, 50, 20, 0, fontBody);
    HDC dc = GetDC(w);
    HGDIOBJ kept = SelectObject(dc, fontBody);
    SIZE s{};
    GetTextExtentPoint32W(dc, L"Betal bike", 10, &s);
    SelectObject(dc, kept);
    ReleaseDC(w, dc);

    const int pushNeed = buttonWidth(push, {"Betal bike"});
    EXPECT_GE(pushNeed, s.cx + 2 * (GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXFOCUSBORDER)));
    EXPECT_EQ(buttonWidth(push, {"Pêş", "Betal bike", "Saz"}), pushNeed);
    EXPECT_GT(buttonWidth(big, {"Betal bike"}), pushNeed);
    EXPECT_GE(buttonWidth(box, {"Betal bike"}), s.cx + GetSystemMetrics(SM_CXMENUCHECK));
    DestroyWindow(w);
}

// A static text too long for its box grows downward and pushes the controls below it,
// never past the limit; one that fits leaves everything where it was.
TEST_F(Toolkit, StaticTextGrowsDownPushingWhatIsBelow) {
    const std::string longText = "Velmora dê di vê peldankê de were sazkirin. Ji bo guhertinê, «Bigere» bitikîne.";
    struct Case { const char* what; std::string text; int limit; bool grows; bool capped; };
    const Case cases[] = {
        {"fits", "Temam!", 200, false, false},
        {"wraps and grows", longText, 200, true, false},
        {"grows to the limit only", longText, 75, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND w = mainWindow("VLTest", "", 300, 200, false);
        HWND label = child(w, "STATIC", c.text, 0, 10, 10, 120, 20, 0, fontBody);
        HWND below = child(w, "BUTTON", "OK", 0, 10, 40, 60, 24, 0, fontBody);
        const int need = textHeight(label, c.text);
        const int limit = scaled(c.limit);
        const int dy = growDown(label, {"", c.text}, {below}, limit);
        RECT l = drv::rectInParent(label), b = drv::rectInParent(below);
        EXPECT_EQ(dy > 0, c.grows);
        EXPECT_EQ(l.bottom - l.top, scaled(20) + dy);
        EXPECT_EQ(b.top, scaled(40) + dy);
        if (c.capped) EXPECT_EQ(b.bottom, limit);
        else EXPECT_EQ(l.bottom - l.top, std::max(scaled(20), need));
        DestroyWindow(w);
    }
}

TEST(U16, EmptyNulAndNullPointers) {
    U16 empty = u16("");
    ASSERT_NE(static_cast<const wchar_t*>(empty), nullptr);
    EXPECT_EQ(static_cast<const wchar_t*>(empty)[0], L'\0');
    EXPECT_EQ(static_cast<const wchar_t*>(u16(std::string("a\0", 2))), nullptr);
    EXPECT_EQ(wstr(nullptr), "");
    EXPECT_EQ(wstr(L"Kurmanc\u00EE"), "Kurmancî");
}

// msgBox calls MessageBoxW through this program's import table; the test puts a
// recorder in that slot to see the exact flags Wine would otherwise not show.
struct Recorded { HWND owner; std::wstring text, caption; UINT flags; };
Recorded lastBox;

int WINAPI recordBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags) {
    lastBox = {owner, text ? text : L"(null)", caption ? caption : L"(null)", flags};
    return IDYES;
}

bool patchImport(const char* dll, const char* name, void* replacement) {
    auto base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    auto nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; imp++) {
        if (_stricmp(reinterpret_cast<char*>(base + imp->Name), dll) != 0) continue;
        auto names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
        auto slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
        for (; names->u1.AddressOfData; names++, slots++) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (strcmp(reinterpret_cast<char*>(byName->Name), name) != 0) continue;
            DWORD old;
            VirtualProtect(&slots->u1.Function, sizeof(void*), PAGE_READWRITE, &old);
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof(void*), old, &old);
            return true;
        }
    }
    return false;
}

TEST(MsgBox, RightToLeftLanguagesAddRightAlignmentAndReading) {
    ASSERT_TRUE(patchImport("user32.dll", "MessageBoxW", reinterpret_cast<void*>(recordBox)));
    struct Case { const char* lang; UINT given; UINT shown; };
    const Case cases[] = {
        {"ckb", MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION | MB_RIGHT | MB_RTLREADING},
        {"bad", MB_ICONERROR, MB_ICONERROR | MB_RIGHT | MB_RTLREADING},
        {"kmr", MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION},
        {"kmr", MB_ICONINFORMATION, MB_ICONINFORMATION},
    };
    for (const Case& c : cases) {
        curLang = *findLang(c.lang);
        EXPECT_EQ(msgBox(nullptr, curLang.UninstallAsk, "Velmora", c.given), IDYES);
        EXPECT_EQ(lastBox.flags, c.shown) << c.lang;
        EXPECT_EQ(wstr(lastBox.text.c_str()), curLang.UninstallAsk);
        EXPECT_EQ(lastBox.caption, L"Velmora");
    }
}

} // namespace

namespace {

TEST(TempDir, FollowsTheTemporaryFolderVariables) {
    EnvGuard tmp(L"TMP", L"C:\\windows\\temp");
    EXPECT_TRUE(equalFold(tempDir(), "C:\\windows\\temp\\")) << tempDir();
}

} // namespace
