#include "wizard.h"

#include <commctrl.h>

#include <algorithm>

#include "datadir.h"
#include "earlier.h"
#include "header.h"
#include "install.h"
#include "lang.h"
#include "paths.h"
#include "running.h"
#include "shell.h"
#include "ui.h"
#include "win.h"

int page;
std::string installDir;
bool installing;
HWND headLbl, bodyLbl, dirEdit, browseBtn, deskChk, progBar, launchChk, backBtn, nextBtn, cancelBtn, runLbl;

namespace {

constexpr int idBack = 101, idNext = 102, idCancel = 103, idBrowse = 104, idRunning = 105, idDirLabel = 106,
              idBarLabel = 107;
// The hidden labels that name the folder box and the bar (see runWizard).
HWND dirLbl, barLbl;
// The timer that looks again, while the folder page shows, for a copy that runs from
// the proposed folder: one may start or end at any moment.
constexpr UINT_PTR runningTimer = 1;
// The control that gets the focus back when the wizard is active again.
HWND focusKept;

HWND pageFocus() { return page == 2 ? progBar : nextBtn; }

// Shows the line that says the install will close the app, only while a copy runs from
// the folder the box proposes (as the install would take it): its Velmora.exe or one an
// upgrade set aside. A folder on a network volume is never looked into.
void updateRunning() {
    bool runs = false;
    if (page == 1) {
        auto folder = installFolder(getText(dirEdit));
        runs = folder && !onNetworkVolume(*folder) && copiesRunning(installationImages(*folder));
    }
    show(runLbl, runs);
}

DWORD WINAPI runJob(void* p) {
    InstallJob* job = static_cast<InstallJob*>(p);
    installPosting(wizWnd, *job);
    delete job;
    return 0;
}

void startInstall() {
    auto folder = installFolder(getText(dirEdit));
    // Uninstalling deletes the data folder with all it holds: the installation may not
    // be it, lie inside it or hold it, however either is spelled.
    if (!folder || foldersOverlap(*folder, dataDir())) {
        msgBox(wizWnd, curLang.ErrFolder, curLang.Title, MB_ICONERROR);
        return;
    }
    installDir = *folder;
    bool desktop = checked(deskChk);
    setPage(2);
    installing = true;
    InstallJob* job = new InstallJob;
    job->dir = installDir;
    job->desktop = desktop;
    job->code = curLang.Code;
    // A folder other than the earlier installation's moves the installation there.
    if (auto earlier = earlierInstallation()) job->earlierDir = earlier->dir;
    HANDLE t = CreateThread(nullptr, 0, runJob, job, 0, nullptr);
    if (t) {
        CloseHandle(t);
    } else {
        // No worker means no msgDone: report the failure ourselves, or page 2 could
        // never be left.
        delete job;
        PostMessageW(wizWnd, msgDone, 0, 0);
    }
}

// Where a text needs more room than its control was made with, at this dpi and in this
// font: the footer buttons widen toward the window's inside, pushing their neighbours
// along; the browse button too, the folder box giving way; the heading and the body grow
// downward and push the page's controls below them, never over the footer. Whatever
// fits keeps the place and size it was made with.
void fitLayout() {
    const Lang& l = curLang;
    widenLeftward({{cancelBtn, buttonWidth(cancelBtn, {l.Cancel})},
                   {nextBtn, buttonWidth(nextBtn, {l.Next, l.Install, l.Finish})},
                   {backBtn, buttonWidth(backBtn, {getText(backBtn)})}});
    if (int taken = widenLeftward({{browseBtn, buttonWidth(browseBtn, {l.Browse})}})) {
        RECT r = placeOf(dirEdit);
        r.right -= taken;
        place(dirEdit, r);
    }
    const int footer = scaled(footerTop);
    growDown(headLbl, {l.Welcome, l.FolderHead, l.Installing, l.DoneHead},
             {bodyLbl, dirEdit, browseBtn, deskChk, progBar, launchChk}, footer);
    // On each page the body ends above the first control below it.
    const int top = placeOf(bodyLbl).top;
    const std::pair<const std::string_view*, HWND> pages[] = {
        {&l.FolderBody, browseBtn}, {&l.InstallingBody, progBar}, {&l.DoneBody, launchChk}};
    int dy = 0;
    for (auto [text, first] : pages) dy = std::max(dy, top + textHeight(bodyLbl, *text) - int(placeOf(first).top));
    lower({dirEdit, browseBtn, deskChk, progBar, launchChk}, dy, footer);
    growDown(bodyLbl, {l.WelcomeBody, l.FolderBody, l.InstallingBody, l.DoneBody}, {}, footer);
    // The running-app line fills the room between the desktop box, wherever that went,
    // and the footer.
    RECT r = placeOf(runLbl);
    r.top = placeOf(deskChk).bottom + scaled(6);
    r.bottom = std::max(r.top, LONG(footer - scaled(4)));
    place(runLbl, r);
}

// Only a folder that cannot take an installation asks for another one; the other
// reasons say what is in the way, so that trying again can work.
std::string_view failureText(InstallFailure f) {
    switch (f) {
    case InstallFailure::diskFull:
        return curLang.ErrDiskFull;
    case InstallFailure::inUse:
        return curLang.ErrInUse;
    case InstallFailure::denied:
        return curLang.ErrDenied;
    case InstallFailure::other:
        return curLang.ErrOther;
    default:
        return curLang.ErrFolder;
    }
}

void askCancel() {
    if (msgBox(wizWnd, curLang.CancelAsk, curLang.Title, MB_YESNO | MB_ICONQUESTION) == IDYES)
        DestroyWindow(wizWnd);
}

void command(int id) {
    switch (id) {
    case IDOK:
    case idNext:
        if (page == 0) {
            setPage(1);
        } else if (page == 1) {
            startInstall();
        } else if (page == 3) {
            if (checked(launchChk)) startInstalled(installDir);
            DestroyWindow(wizWnd);
        }
        break;
    case idBack:
        if (page == 1) setPage(0);
        break;
    case idCancel:
        askCancel();
        break;
    case idBrowse:
        browseFolder();
        break;
    }
}

} // namespace

std::string defaultDir() {
    // Run again over an installation: its folder, so that Install replaces it instead of
    // making a second one, unless the folder rule would refuse it or put a product folder
    // inside it. Proposed as the rule cleans it.
    if (auto earlier = earlierInstallation()) {
        auto folder = installFolder(earlier->dir);
        if (folder && *folder == cleanPath(earlier->dir)) return *folder;
    }
    return defaultDirFrom(envVar("LOCALAPPDATA"), envVar("USERPROFILE"));
}

void setPage(int n) {
    page = n;
    const Lang& l = curLang;
    const std::string_view* texts[4][3] = {
        {&l.Welcome, &l.WelcomeBody, &l.Next},
        {&l.FolderHead, &l.FolderBody, &l.Install},
        {&l.Installing, &l.InstallingBody, &l.Install},
        {&l.DoneHead, &l.DoneBody, &l.Finish},
    };
    setText(headLbl, *texts[n][0]);
    setText(bodyLbl, *texts[n][1]);
    setText(nextBtn, *texts[n][2]);
    if (n == 2) SendMessageW(progBar, PBM_SETPOS, 0, 0);
    // The focus moves first, to the page's default button, or to the bar on the page
    // where nothing can be pressed: hiding or disabling the control that has it would
    // leave the window with no focus at all, and a screen reader with nothing to say.
    focusKept = pageFocus();
    show(focusKept, true);
    EnableWindow(focusKept, TRUE);
    SetFocus(focusKept);
    show(dirEdit, n == 1);
    show(browseBtn, n == 1);
    show(deskChk, n == 1);
    show(progBar, n == 2);
    show(launchChk, n == 3);
    show(backBtn, n == 1);
    show(cancelBtn, n <= 1);
    EnableWindow(nextBtn, n != 2);
    show(nextBtn, true);
    updateRunning();
    if (n == 1) SetTimer(wizWnd, runningTimer, 1000, nullptr);
    else KillTimer(wizWnd, runningTimer);
}

void browseFolder() {
    std::string folder = pickFolder(wizWnd, curLang.BrowseTitle);
    if (!folder.empty()) setText(dirEdit, productFolder(folder));
}

LRESULT CALLBACK wizProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (auto looked = pageLook(w, msg, wp)) return *looked;
    switch (msg) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        paintWizard(w);
        return 0;
    case WM_CLOSE:
        // Nothing may stop a running install; the last page needs no question.
        if (installing) return 0;
        if (page == 3) DestroyWindow(w);
        else askCancel();
        return 0;
    case WM_COMMAND:
        if (reinterpret_cast<HWND>(lp) == dirEdit && HIWORD(wp) == EN_CHANGE) updateRunning();
        else command(LOWORD(wp));
        return 0;
    case WM_TIMER:
        if (wp == runningTimer) updateRunning();
        return 0;
    case WM_ACTIVATE:
        keepFocus(w, wp, focusKept, pageFocus());
        return 0;
    case msgProgress:
        SendMessageW(progBar, PBM_SETPOS, wp, 0);
        return 0;
    case msgDone:
        installing = false;
        if (wp == 1) {
            SendMessageW(progBar, PBM_SETPOS, 100, 0);
            setPage(3);
        } else {
            msgBox(w, failureText(static_cast<InstallFailure>(lp)), curLang.Title, MB_ICONERROR);
            setPage(1);
        }
        return 0;
    }
    return DefWindowProcW(w, msg, wp, lp);
}

void runWizard(const std::optional<std::string>& dir, std::optional<bool> desktop) {
    loadLogo();
    registerClass("VLSetup", wizProc);
    wizWnd = mainWindow("VLSetup", curLang.Title, 540, 400, curLang.RTL);
    headLbl = child(wizWnd, "STATIC", "", 0, 28, 102, 484, 34, 0, fontHead);
    // The body text's box reaches over the folder, progress and check box controls:
    // clipped by them, it cannot paint over their edges when its text changes.
    bodyLbl = child(wizWnd, "STATIC", "", WS_CLIPSIBLINGS, 28, 142, 484, 130, 0, fontBody);
    // A box or bar is named, for a screen reader, by the static text that stands right
    // before it in the z-order, which is the Tab order: the accessibility layer walks back
    // with GetWindow(GW_HWNDPREV) to the first STATIC, stopping at a control with
    // WS_GROUP | WS_TABSTOP (Microsoft Learn: "Providing the Name Property", and the MSAA
    // UI element reference's "Progress Bar Control"). The heading and the body cannot be
    // that text: the body lies under every control and the running-app line above them
    // all, for their painting. So the folder box and the bar each get a label of their
    // own, hidden: never drawn, and skipped as invisible when the page is read, so that
    // it is heard only as the control's name. (Check boxes and buttons are named by
    // their own texts.)
    dirLbl = child(wizWnd, "STATIC", curLang.FolderHead, 0, 28, 212, 370, 30, idDirLabel, fontBody);
    show(dirLbl, false);
    dirEdit = child(wizWnd, "EDIT", dir ? *dir : defaultDir(), WS_TABSTOP | ES_AUTOHSCROLL, 28, 212, 370, 30, 0, fontBody);
    // A path reads left to right even inside the mirrored window.
    if (curLang.RTL)
        SetWindowLongPtrW(dirEdit, GWL_EXSTYLE, GetWindowLongPtrW(dirEdit, GWL_EXSTYLE) & ~WS_EX_LAYOUTRTL);
    browseBtn = child(wizWnd, "BUTTON", curLang.Browse, WS_TABSTOP, 406, 211, 106, 32, idBrowse, fontBody);
    deskChk = child(wizWnd, "BUTTON", curLang.Desktop, WS_TABSTOP | BS_AUTOCHECKBOX, 28, 256, 484, 28, 0, fontBody);
    setChecked(deskChk, desktop.value_or(true));
    barLbl = child(wizWnd, "STATIC", curLang.Installing, 0, 28, 216, 484, 22, idBarLabel, fontBody);
    show(barLbl, false);
    // A Tab stop: on its page it is the one control there is, and holds the focus.
    progBar = child(wizWnd, "msctls_progress32", "", WS_TABSTOP, 28, 216, 484, 22, 0, fontBody);
    SendMessageW(progBar, PBM_SETRANGE32, 0, 100);
    launchChk = child(wizWnd, "BUTTON", curLang.Launch, WS_TABSTOP | BS_AUTOCHECKBOX, 28, 236, 484, 28, 0, fontBody);
    setChecked(launchChk, true);
    backBtn = child(wizWnd, "BUTTON", std::string("‹ ").append(curLang.Back), WS_TABSTOP, 196, 354, 104, 32, idBack, fontBody);
    // The angle points the wrong way once mirrored.
    if (curLang.RTL) setText(backBtn, curLang.Back);
    nextBtn = child(wizWnd, "BUTTON", curLang.Next, WS_TABSTOP | BS_DEFPUSHBUTTON, 304, 354, 104, 32, idNext, fontBody);
    cancelBtn = child(wizWnd, "BUTTON", curLang.Cancel, WS_TABSTOP, 420, 354, 96, 32, idCancel, fontBody);
    // Under every other control, so that they are the ones that clip it. It takes no
    // Tab stop, so the Tab order stays that of creation.
    SetWindowPos(bodyLbl, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // Above the body text, whose box may reach down to it.
    runLbl = child(wizWnd, "STATIC", curLang.FolderRunning, 0, 28, 290, 484, 44, idRunning, fontBody);
    SetWindowPos(runLbl, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    show(runLbl, false);
    fitLayout();
    setPage(0);
    ShowWindow(wizWnd, SW_SHOW);
    UpdateWindow(wizWnd);
    loop(wizWnd);
}
