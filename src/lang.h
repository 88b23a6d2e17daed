// The built-in texts of the three user-interface languages and the one in force.
#pragma once
#include <map>
#include <string>
#include <string_view>

struct Lang {
    std::string Code;
    std::string Title;
    std::string Welcome;
    std::string WelcomeBody;
    std::string FolderHead;
    std::string FolderBody;
    std::string Browse;
    std::string BrowseTitle;
    std::string Desktop;
    std::string Back;
    std::string Next;
    std::string Install;
    std::string Cancel;
    std::string Finish;
    std::string Installing;
    std::string InstallingBody;
    std::string DoneHead;
    std::string DoneBody;
    std::string Launch;
    std::string CancelAsk;
    std::string ErrFolder;
    std::string UninstallAsk;
    std::string UninstallDone;
    // The app's own page when the service cannot be reached: its title, one sentence,
    // and the button that tries again at once.
    std::string OfflineTitle;
    std::string OfflineBody;
    std::string OfflineRetry;
    // The folder page's line while a copy of the app runs from the proposed folder: the
    // install will close it.
    std::string FolderRunning;
    // Why an install failed when the folder is not at fault: the disk is full, a file is
    // held by another program, access was denied, anything else.
    std::string ErrDiskFull;
    std::string ErrInUse;
    std::string ErrDenied;
    std::string ErrOther;
    // The uninstaller's box while a copy of the app will not close (Retry, Cancel).
    std::string UninstallRunning;
    bool RTL = false;
};

// Keyed by language code: "ckb" (Sorani), "bad" (Badini), "kmr" (Kurmanji).
extern std::map<std::string, Lang> langs;
// Always a whole copy of one record, never a pointer into langs.
extern Lang curLang;

void buildLangs();
// The record for a code, or an all-empty left-to-right record when there is none.
Lang langFor(const std::string& code);
// The BCP 47 tag the app gives the web service for a language code; empty for a code
// that is none of ours. Badini has no subtag of its own: it is Kurmanji in Arabic script.
std::string languageTag(std::string_view code);
