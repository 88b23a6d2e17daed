// The four-page setup wizard: welcome, folder, progress, done.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

// The page shown (0 to 3); the folder being installed into; true from the start of an
// install until its msgDone arrives.
extern int page;
extern std::string installDir;
extern bool installing;
extern HWND headLbl, bodyLbl, dirEdit, browseBtn, deskChk, progBar, launchChk, backBtn, nextBtn, cancelBtn;
// The folder page's line that says the install will close the running app.
extern HWND runLbl;

// Builds the wizard in curLang and runs it until its window is destroyed. A folder or a
// desktop choice given on the command line stands in for the proposed one.
void runWizard(const std::optional<std::string>& dir = {}, std::optional<bool> desktop = {});
void setPage(int n);
// The folder proposed at start: the earlier installation's, or one made from the
// environment (relative when the environment is empty).
std::string defaultDir();
// Lets the user pick a folder; the product folder rule gives the text of the box.
void browseFolder();
LRESULT CALLBACK wizProc(HWND w, UINT msg, WPARAM wp, LPARAM lp);
