// Thin wrappers over Win32: text conversion at the boundary, window text and state,
// message boxes, and the few file, environment and process calls the system needs.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Win32 strings are UTF-16");

// A converted string for one Win32 or COM call; null when the text held a NUL.
struct U16 {
    std::optional<std::u16string> s;
    operator const wchar_t*() const {
        return s ? reinterpret_cast<const wchar_t*>(s->c_str()) : nullptr;
    }
};
U16 u16(std::string_view text);
std::string wstr(const wchar_t* s);

void setText(HWND w, std::string_view text);
std::string getText(HWND w);
void show(HWND w, bool visible);
bool checked(HWND button);
void setChecked(HWND button, bool on);
// Adds right alignment and right-to-left reading for a right-to-left language.
int msgBox(HWND owner, std::string_view text, std::string_view caption, UINT flags);

// Empty when unset.
std::string envVar(const char* name);
std::string exePath();
// The user's temporary folder, with its trailing separator; empty if unknown.
std::string tempDir();
std::optional<std::string> readFile(const std::string& path);
bool writeFile(const std::string& path, std::string_view data);
// True for an existing file that is not a directory.
bool isFile(const std::string& path);
// Creates the folder and every missing parent; true when the folder exists afterwards.
bool makeDirs(const std::string& path);
bool deleteFile(const std::string& path);
// Renames, replacing a file of the destination's name.
bool moveReplace(const std::string& from, const std::string& to);
// Deletes the folder and everything below it, going on past what cannot be deleted
// (which stays). Links inside are removed, never followed.
void deleteTree(const std::string& path);
// Starts a program without waiting for it; the command line is used as given.
bool startProcess(const std::string& program, const std::string& commandLine,
                  const std::string& workDir = "", DWORD flags = 0, bool hidden = false);
