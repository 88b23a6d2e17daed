// The built-in texts of the three user-interface languages and the one in force.
#pragma once
#include <string>
#include <string_view>

// Every text views constant data: a record is cheap to copy and holds no memory of its own.
struct Lang {
    std::string_view Code;
    std::string_view Title;
    std::string_view Welcome;
    std::string_view WelcomeBody;
    std::string_view FolderHead;
    std::string_view FolderBody;
    std::string_view Browse;
    std::string_view BrowseTitle;
    std::string_view Desktop;
    std::string_view Back;
    std::string_view Next;
    std::string_view Install;
    std::string_view Cancel;
    std::string_view Finish;
    std::string_view Installing;
    std::string_view InstallingBody;
    std::string_view DoneHead;
    std::string_view DoneBody;
    std::string_view Launch;
    std::string_view CancelAsk;
    std::string_view ErrFolder;
    std::string_view UninstallAsk;
    std::string_view UninstallDone;
    // The app's own page when the service cannot be reached: its title, one sentence,
    // and the button that tries again at once.
    std::string_view OfflineTitle;
    std::string_view OfflineBody;
    std::string_view OfflineRetry;
    // The folder page's line while a copy of the app runs from the proposed folder: the
    // install will close it.
    std::string_view FolderRunning;
    // Why an install failed when the folder is not at fault: the disk is full, a file is
    // held by another program, access was denied, anything else.
    std::string_view ErrDiskFull;
    std::string_view ErrInUse;
    std::string_view ErrDenied;
    std::string_view ErrOther;
    // The uninstaller's box while a copy of the app will not close (Retry, Cancel).
    std::string_view UninstallRunning;
    bool RTL = false;
};

// The three, in the chooser's order: "ckb" (Sorani), "bad" (Badini), "kmr" (Kurmanji).
extern const Lang langs[3];
// The one in force: a copy of one record of langs (its texts are the table's).
extern Lang curLang;

// The record for a code; null for a code that is none of ours.
const Lang* findLang(std::string_view code);
// The record for a code, or an all-empty left-to-right record when there is none.
Lang langFor(std::string_view code);
// The BCP 47 tag the app gives the web service for a language code; empty for a code
// that is none of ours. Badini has no subtag of its own: it is Kurmanji in Arabic script.
std::string languageTag(std::string_view code);
