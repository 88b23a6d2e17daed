// Window helpers in process: reading order and edges of controls, the centred fixed-size
// window, window text, check boxes, and the flags message boxes are shown with.
#include <gtest/gtest.h>

#include <windows.h>

#include "envguard.h"
#include "lang.h"
#include "strutil.h"
#include "ui.h"
#include "win.h"

namespace {

class Toolkit : public testing::Test {
protected:
    void SetUp() override {
        buildLangs();
        initUI();
        registerClass("VLTest", DefWindowProcW);
    }
    void TearDown() override {
        wizWnd = nullptr;
        curLang = langs["ckb"];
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
        curLang = langs[c.lang];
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
    buildLangs();
    struct Case { const char* lang; UINT given; UINT shown; };
    const Case cases[] = {
        {"ckb", MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION | MB_RIGHT | MB_RTLREADING},
        {"bad", MB_ICONERROR, MB_ICONERROR | MB_RIGHT | MB_RTLREADING},
        {"kmr", MB_YESNO | MB_ICONQUESTION, MB_YESNO | MB_ICONQUESTION},
        {"kmr", MB_ICONINFORMATION, MB_ICONINFORMATION},
    };
    for (const Case& c : cases) {
        curLang = langs[c.lang];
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
