// The setup command line: the switches an unattended install or removal is given, read
// into options, and the exit codes such a run ends with. No Windows header here, so that
// this unit also builds natively (sanitizers, fuzzing).
#pragma once
#include <optional>
#include <string>
#include <vector>

// Exit codes of a silent install or removal, as deployment tools and package managers
// read them (the Windows Installer's numbers).
inline constexpr int exitOk = 0;
inline constexpr int exitBadArguments = 87;    // ERROR_INVALID_PARAMETER: nothing was written
inline constexpr int exitDiskFull = 112;       // ERROR_DISK_FULL
inline constexpr int exitFailed = 1603;        // ERROR_INSTALL_FAILURE: any other failure
inline constexpr int exitAnotherSetup = 1618;  // ERROR_INSTALL_ALREADY_RUNNING: try again later

// The first argument that could not be used: as the user wrote it, whole ("--lang=xx"),
// and why, as a short English phrase for the log ("not a language").
struct SetupError {
    std::string arg;
    std::string reason;
};

// What the command line asks for; an unset field leaves the choice to the earlier
// installation or the wizard's default.
struct SetupOptions {
    bool silent = false;                 // --silent, /S, /SILENT, /VERYSILENT
    bool uninstall = false;              // --uninstall: the uninstaller's role
    std::optional<std::string> dir;      // --dir, /DIR, /D: the folder as installFolder gives it
    std::optional<std::string> lang;     // --lang, /LANG: "ckb", "bad" or "kmr"
    std::optional<bool> desktopIcon;     // --desktop-icon (true), --no-desktop-icon (false)
    bool launch = false;                 // --launch
    std::optional<std::string> log;      // --log, /LOG: a file path, unchecked
    bool noUpdates = false;              // --no-updates
    // Set when some argument is not a switch of the table with a usable value, or
    // contradicts an earlier one. Every other switch is read all the same: with --silent
    // the caller refuses the whole line (exitBadArguments), without it uses the rest.
    std::optional<SetupError> error;
};

// Reads the arguments after the program's name, split and unquoted as Windows splits a
// command line. A switch is "--name" or one of the slash forms, "=value" for the three
// that take one (dir, lang, log); names and language values in any letter case (simple
// case folding). Accepted without effect: /SUPPRESSMSGBOXES, /NORESTART, /NOCANCEL, /SP-
// and /CURRENTUSER; /ALLUSERS is refused, as is any other word. A switch given again
// must mean the same (the same folder, language or log path; --desktop-icon and
// --no-desktop-icon contradict each other); the first meaning is kept.
SetupOptions parseSetupArgs(const std::vector<std::string>& args);
