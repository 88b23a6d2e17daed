#include "shell.h"

#include <objbase.h>

#include <algorithm>
#include <shellapi.h>
#include <shlobj.h>

#include "com.h"
#include "unicode.h"
#include "win.h"

namespace {

template <typename Fn>
Fn* shellFunction(const char* name) {
    return systemFunction<Fn>(L"shell32.dll", name);
}

// The folder an item list names; empty for an item that is no file or folder.
std::string pathOf(PCIDLIST_ABSOLUTE ids) {
    auto get = shellFunction<decltype(SHGetPathFromIDListW)>("SHGetPathFromIDListW");
    wchar_t buf[MAX_PATH] = {};
    return ids && get && get(ids, buf) ? wstr(buf) : std::string();
}

} // namespace

std::string knownFolder(GUID id) {
    auto get = shellFunction<decltype(SHGetKnownFolderPath)>("SHGetKnownFolderPath");
    PWSTR path = nullptr;
    HRESULT hr = get ? get(id, 0, nullptr, &path) : E_FAIL;
    // The buffer may be handed out even on failure; it is always ours to free.
    std::string out = hr == S_OK && path ? wstr(path) : std::string();
    CoTaskMemFree(path);
    return out;
}

namespace {

// Method slots of the shell's link object and of its file interface.
enum : int {
    slotQueryInterface = 0,
    slotRelease = 2,
    slotGetIDList = 4,
    slotLoad = 5,
    slotSetDescription = 7,
    slotSetWorkingDirectory = 9,
    slotSetArguments = 11,
    slotSetIconLocation = 17,
    slotSetPath = 20,
    slotSave = 6,
};

} // namespace

bool makeShortcut(const std::string& link, const std::string& target, const std::string& args,
                  const std::string& workDir, const std::string& icon, const std::string& description) {
    U16 path = u16(link), to = u16(target), arguments = u16(args), dir = u16(workDir), ico = u16(icon),
        text = u16(description);
    // Text holding a NUL has no Windows form: no link rather than a link cut short.
    if (!path || !to || !arguments || !dir || !ico || !text) return false;
    void* shellLink = nullptr;
    if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &shellLink) != S_OK ||
        !shellLink)
        return false;
    comCall(shellLink, slotSetPath, static_cast<const wchar_t*>(to));
    comCall(shellLink, slotSetArguments, static_cast<const wchar_t*>(arguments));
    comCall(shellLink, slotSetWorkingDirectory, static_cast<const wchar_t*>(dir));
    comCall(shellLink, slotSetIconLocation, static_cast<const wchar_t*>(ico), 0);
    comCall(shellLink, slotSetDescription, static_cast<const wchar_t*>(text));
    void* file = nullptr;
    bool saved = false;
    if (comCall(shellLink, slotQueryInterface, &IID_IPersistFile, &file) == S_OK && file) {
        saved = comCall(file, slotSave, static_cast<const wchar_t*>(path), TRUE) == S_OK;
        comCall(file, slotRelease);
    }
    comCall(shellLink, slotRelease);
    return saved;
}

std::string shortcutTarget(const std::string& link) {
    U16 path = u16(link);
    if (!path) return {};
    void* shellLink = nullptr;
    if (CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &shellLink) != S_OK ||
        !shellLink)
        return {};
    std::string target;
    void* file = nullptr;
    if (comCall(shellLink, slotQueryInterface, &IID_IPersistFile, &file) == S_OK && file) {
        PIDLIST_ABSOLUTE ids = nullptr;
        // The path kept beside the item list is in the ANSI code page, which cannot spell
        // every folder; the list holds the real one. Neither is resolved on disk.
        if (comCall(file, slotLoad, static_cast<const wchar_t*>(path), DWORD(STGM_READ)) == S_OK &&
            comCall(shellLink, slotGetIDList, &ids) == S_OK)
            target = pathOf(ids);
        CoTaskMemFree(ids);
        comCall(file, slotRelease);
    }
    comCall(shellLink, slotRelease);
    return target;
}

void notifyShellOfChanges() {
    if (auto notify = shellFunction<decltype(SHChangeNotify)>("SHChangeNotify"))
        notify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
}

std::string pickFolder(HWND owner, std::string_view title) {
    auto browse = shellFunction<decltype(SHBrowseForFolderW)>("SHBrowseForFolderW");
    if (!browse) return {};
    wchar_t name[MAX_PATH] = {};
    U16 text = u16(title);
    BROWSEINFOW bi{};
    bi.hwndOwner = owner;
    bi.pszDisplayName = name;
    bi.lpszTitle = text;
    bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE list = browse(&bi);
    std::string folder = pathOf(list);
    CoTaskMemFree(list);
    return folder;
}

void openInBrowser(std::string_view address) {
    if (auto open = shellFunction<decltype(ShellExecuteW)>("ShellExecuteW"))
        open(nullptr, L"open", u16(address), nullptr, nullptr, SW_SHOWNORMAL);
}

std::string regString(HKEY root, const char* subkey, const char* name) {
    wchar_t buf[1024];
    DWORD size = sizeof buf;
    if (RegGetValueW(root, u16(subkey), u16(name), RRF_RT_REG_SZ, nullptr, buf, &size) != ERROR_SUCCESS)
        return {};
    // Up to the first NUL, and never past what was written.
    size_t units = std::min<size_t>(size / sizeof(wchar_t), 1024);
    size_t n = 0;
    while (n < units && buf[n]) n++;
    return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buf), n));
}

HKEY regOpen(const std::string& subkey) {
    U16 path = u16(subkey);
    if (!path) return nullptr;
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

void regSetString(HKEY key, const std::string& name, const std::string& value) {
    U16 n = u16(name);
    auto data = utf8ToUtf16(value);
    if (!n || !data) return;
    DWORD bytes = static_cast<DWORD>((data->size() + 1) * sizeof(char16_t));
    RegSetValueExW(key, n, 0, REG_SZ, reinterpret_cast<const BYTE*>(data->c_str()), bytes);
}

void regSetDword(HKEY key, const std::string& name, uint32_t value) {
    U16 n = u16(name);
    if (!n) return;
    BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    RegSetValueExW(key, n, 0, REG_DWORD, bytes, sizeof bytes);
}

void regDelete(const std::string& subkey) {
    U16 path = u16(subkey);
    // An empty path would empty the whole of HKEY_CURRENT_USER.
    if (!path || subkey.empty()) return;
    RegDeleteTreeW(HKEY_CURRENT_USER, path);
}
