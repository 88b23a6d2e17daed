// The signed self-update: a background check of the service's manifest after the page
// has loaded, the download of a newer version verified against it, and its silent
// installer started when the window closes (or at the next start, when the close never
// came). WinHTTP and BCrypt are loaded from the system folder on first use, so that the
// import table names neither and a start up to the page load loads neither.
#include "update.h"

#include <windows.h>
#include <bcrypt.h>
#include <winhttp.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "cmdline.h"
#include "datadir.h"
#include "install.h"
#include "paths.h"
#include "settings.h"
#include "setuplock.h"
#include "updateconfig.h"
#include "updatemanifest.h"
#include "updatetiming.h"
#include "win.h"

namespace {

UpdateConfig config;
// dataDir()\update; empty until the start has found a data folder.
std::string folder;
CRITICAL_SECTION stateLock;
std::atomic<bool> closing{false}, sessionEnding{false};
bool armed;
// How long the whole manifest may take, and the connection, in milliseconds.
constexpr DWORD manifestPatience = 30000, connectPatience = 10000;
constexpr int redirectLimit = 5;

template <typename Fn>
bool load(HMODULE m, Fn& fn, const char* name) {
    fn = m ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m, name))) : nullptr;
    return fn != nullptr;
}

HMODULE systemLibrary(const wchar_t* name) { return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32); }

struct {
    decltype(&WinHttpOpen) open;
    decltype(&WinHttpConnect) connect;
    decltype(&WinHttpOpenRequest) openRequest;
    decltype(&WinHttpSetOption) setOption;
    decltype(&WinHttpSetTimeouts) setTimeouts;
    decltype(&WinHttpSendRequest) send;
    decltype(&WinHttpReceiveResponse) receive;
    decltype(&WinHttpQueryHeaders) query;
    decltype(&WinHttpReadData) read;
    decltype(&WinHttpCloseHandle) close;
    decltype(&WinHttpCrackUrl) crack;
} http;

struct {
    decltype(&BCryptOpenAlgorithmProvider) openAlgorithm;
    decltype(&BCryptCloseAlgorithmProvider) closeAlgorithm;
    decltype(&BCryptCreateHash) createHash;
    decltype(&BCryptHashData) hashData;
    decltype(&BCryptFinishHash) finishHash;
    decltype(&BCryptDestroyHash) destroyHash;
    decltype(&BCryptImportKeyPair) importKey;
    decltype(&BCryptVerifySignature) verify;
    decltype(&BCryptDestroyKey) destroyKey;
    decltype(&BCryptGenRandom) random;
} crypto;

bool loadHttp() {
    if (http.crack) return true;
    HMODULE m = systemLibrary(L"winhttp.dll");
    return load(m, http.open, "WinHttpOpen") && load(m, http.connect, "WinHttpConnect") &&
           load(m, http.openRequest, "WinHttpOpenRequest") && load(m, http.setOption, "WinHttpSetOption") &&
           load(m, http.setTimeouts, "WinHttpSetTimeouts") && load(m, http.send, "WinHttpSendRequest") &&
           load(m, http.receive, "WinHttpReceiveResponse") && load(m, http.query, "WinHttpQueryHeaders") &&
           load(m, http.read, "WinHttpReadData") && load(m, http.close, "WinHttpCloseHandle") &&
           load(m, http.crack, "WinHttpCrackUrl");
}

bool loadCrypto() {
    if (crypto.random) return true;
    HMODULE m = systemLibrary(L"bcrypt.dll");
    return load(m, crypto.openAlgorithm, "BCryptOpenAlgorithmProvider") &&
           load(m, crypto.closeAlgorithm, "BCryptCloseAlgorithmProvider") &&
           load(m, crypto.createHash, "BCryptCreateHash") && load(m, crypto.hashData, "BCryptHashData") &&
           load(m, crypto.finishHash, "BCryptFinishHash") && load(m, crypto.destroyHash, "BCryptDestroyHash") &&
           load(m, crypto.importKey, "BCryptImportKeyPair") && load(m, crypto.verify, "BCryptVerifySignature") &&
           load(m, crypto.destroyKey, "BCryptDestroyKey") && load(m, crypto.random, "BCryptGenRandom");
}

// SHA-256 fed piece by piece; digest() is valid once, after the last piece.
struct Sha256 {
    BCRYPT_ALG_HANDLE alg = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    Sha256() {
        if (loadCrypto() && crypto.openAlgorithm(&alg, BCRYPT_SHA256_ALGORITHM, nullptr, 0) == 0)
            if (crypto.createHash(alg, &hash, nullptr, 0, nullptr, 0, 0) != 0) hash = nullptr;
    }
    ~Sha256() {
        if (hash) crypto.destroyHash(hash);
        if (alg) crypto.closeAlgorithm(alg, 0);
    }
    bool add(const void* data, size_t n) {
        return hash && crypto.hashData(hash, static_cast<PUCHAR>(const_cast<void*>(data)), ULONG(n), 0) == 0;
    }
    bool digest(uint8_t out[32]) { return hash && crypto.finishHash(hash, out, 32, 0) == 0; }
};

// Whether one of the build's keys signed the manifest.
bool signedByOurKey(const UpdateManifest& m) {
    Sha256 h;
    uint8_t digest[32];
    if (!h.add(m.signedBytes.data(), m.signedBytes.size()) || !h.digest(digest)) return false;
    BCRYPT_ALG_HANDLE ecdsa = nullptr;
    if (crypto.openAlgorithm(&ecdsa, BCRYPT_ECDSA_P256_ALGORITHM, nullptr, 0) != 0) return false;
    bool good = false;
    for (size_t k = 0; k < updateKeyCount && !good; k++) {
        struct {
            BCRYPT_ECCKEY_BLOB head{BCRYPT_ECDSA_PUBLIC_P256_MAGIC, 32};
            unsigned char point[64];
        } blob;
        std::copy_n(updateKeys[k], 64, blob.point);
        BCRYPT_KEY_HANDLE key = nullptr;
        if (crypto.importKey(ecdsa, nullptr, BCRYPT_ECCPUBLIC_BLOB, &key, reinterpret_cast<PUCHAR>(&blob), sizeof blob,
                             0) != 0)
            continue;
        good = crypto.verify(key, nullptr, digest, 32, const_cast<PUCHAR>(m.signature.data()), 64, 0) == 0;
        crypto.destroyKey(key);
    }
    crypto.closeAlgorithm(ecdsa, 0);
    return good;
}

uint64_t randomNumber() {
    uint64_t r = GetTickCount64();
    if (loadCrypto()) crypto.random(nullptr, reinterpret_cast<PUCHAR>(&r), sizeof r, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    return r;
}

// Seconds of the update's waits since 1970 (a test build's seconds may be shorter).
int64_t now() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    uint64_t t = (uint64_t(ft.dwHighDateTime) << 32 | ft.dwLowDateTime) / 10000 - 11644473600000ull;
    return int64_t(t / config.secondMs);
}

bool turnedOff(HKEY root, const wchar_t* key) {
    if (!key) return false;
    DWORD value = 1, size = sizeof value;
    return RegGetValueW(root, key, L"Updates", RRF_RT_REG_DWORD, nullptr, &value, &size) == ERROR_SUCCESS && value == 0;
}

// The user (the installer's --no-updates) or an administrator's policy may turn updates off.
bool updatesAllowed() {
    return !turnedOff(HKEY_CURRENT_USER, u16(settingsKey)) &&
           !turnedOff(HKEY_LOCAL_MACHINE, L"Software\\Policies\\Velmora");
}

std::string inFolder(std::string_view name) { return joinPath(folder, name); }

UpdateState loadState() { return parseState(readFile(inFolder("state.txt"), smallFileLimit).value_or("")); }

void saveState(const UpdateState& s) {
    makeDirs(folder);
    writeNewFile(inFolder("state.txt"), formatState(s));
}

// Changes the state file under the lock that the check and the close share.
template <typename Change>
UpdateState changeState(Change change) {
    EnterCriticalSection(&stateLock);
    UpdateState s = loadState();
    change(s);
    saveState(s);
    LeaveCriticalSection(&stateLock);
    return s;
}

struct Request {
    HINTERNET connection = nullptr, request = nullptr;
    ~Request() { close(); }
    void close() {
        if (request) http.close(request);
        if (connection) http.close(connection);
        request = connection = nullptr;
    }
};

// GETs the address until an answer of 200, following redirects to https addresses only
// (never to http, not even on the loopback); false for anything else.
bool openUrl(HINTERNET session, std::string url, Request& r, DWORD receivePatience) {
    for (int hop = 0; hop <= redirectLimit; hop++) {
        if (!updateAddressAllowed(url) || (hop > 0 && !url.starts_with("https://"))) return false;
        U16 wide = u16(url);
        URL_COMPONENTS c{};
        c.dwStructSize = sizeof c;
        c.dwHostNameLength = c.dwUrlPathLength = c.dwExtraInfoLength = DWORD(-1);
        if (!wide || !http.crack(wide, 0, 0, &c)) return false;
        std::wstring host(c.lpszHostName, c.dwHostNameLength);
        std::wstring path = std::wstring(c.lpszUrlPath, c.dwUrlPathLength) + std::wstring(c.lpszExtraInfo, c.dwExtraInfoLength);
        if (path.empty()) path.assign(1, L'/');
        r.connection = http.connect(session, host.c_str(), c.nPort, 0);
        if (r.connection)
            r.request = http.openRequest(r.connection, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES,
                                         c.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
        if (!r.request) return false;
        // Every redirect is looked at here, WinHTTP's own policy would follow http ones.
        DWORD feature = WINHTTP_DISABLE_REDIRECTS;
        http.setOption(r.request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature);
        http.setTimeouts(r.request, connectPatience, connectPatience, receivePatience, receivePatience);
        if (!http.send(r.request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
            !http.receive(r.request, nullptr))
            return false;
        DWORD status = 0, size = sizeof status;
        if (!http.query(r.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                        &status, &size, WINHTTP_NO_HEADER_INDEX))
            return false;
        if (status == 200) return true;
        if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return false;
        wchar_t location[2048];
        size = sizeof location;
        if (!http.query(r.request, WINHTTP_QUERY_LOCATION, WINHTTP_HEADER_NAME_BY_INDEX, location, &size,
                        WINHTTP_NO_HEADER_INDEX))
            return false;
        url = wstr(location);
        r.close();
    }
    return false;
}

// Reads the answer's body into take(bytes, n), which says whether to go on; false when
// the connection failed or `deadline` (a tick count; 0 for none) passed first.
template <typename Take>
bool readBody(Request& r, uint64_t deadline, Take take) {
    char buf[16384];
    for (;;) {
        if (closing) return false;
        if (deadline) {
            uint64_t t = GetTickCount64();
            if (t >= deadline) return false;
            DWORD left = DWORD(deadline - t);
            http.setOption(r.request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &left, sizeof left);
        }
        DWORD got = 0;
        if (!http.read(r.request, buf, sizeof buf, &got)) return false;
        if (got == 0) return true;
        if (!take(buf, got)) return false;
    }
}

std::optional<std::string> fetchManifest(HINTERNET session) {
    Request r;
    uint64_t deadline = GetTickCount64() + manifestPatience;
    if (!openUrl(session, config.url, r, manifestPatience)) return std::nullopt;
    std::string text;
    bool read = readBody(r, deadline, [&](const char* p, DWORD n) {
        text.append(p, n);
        return text.size() <= manifestLimit;
    });
    if (!read) return std::nullopt;
    return text;
}

// Downloads the manifest's file to its .part name, stopped at the announced size, and
// renames it into place when size and SHA-256 match; whatever fails is deleted.
bool download(HINTERNET session, const UpdateManifest& m) {
    if (!makeDirs(folder)) return false;
    std::string part = inFolder(partialName(m.version));
    HANDLE f = CreateFileW(u16(part), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    uint64_t total = 0;
    Sha256 h;
    bool ok = false;
    {
        Request r;
        ok = openUrl(session, m.url, r, manifestPatience) && readBody(r, 0, [&](const char* p, DWORD n) {
                 DWORD put = 0;
                 total += n;
                 return total <= m.size && h.add(p, n) && WriteFile(f, p, n, &put, nullptr) && put == n;
             });
    }
    uint8_t digest[32];
    ok = ok && total == m.size && h.digest(digest) && std::equal(digest, digest + 32, m.sha256.begin());
    CloseHandle(f);
    if (ok && !closing && moveReplace(part, inFolder(downloadName(m.version)))) return true;
    deleteFile(part);
    return false;
}

std::string hex(const std::array<uint8_t, 32>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

// One check: the manifest fetched and verified (a success, whatever it offers), and a
// newer version downloaded. Returns the state as recorded.
UpdateState checkOnce() {
    bool ok = false;
    std::optional<UpdateManifest> m;
    std::optional<std::string> text;
    if (loadHttp() && loadCrypto()) {
        U16 agent = u16(std::string("Velmora/") + appVersion);
        HINTERNET session = http.open(agent, WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                      WINHTTP_NO_PROXY_BYPASS, 0);
        if (session) {
            text = fetchManifest(session);
            if (text) m = parseManifest(*text, homeUrl);
            ok = m && signedByOurKey(*m);
            EnterCriticalSection(&stateLock);
            UpdateState s = loadState();
            LeaveCriticalSection(&stateLock);
            bool have = ok && s.ready == m->version && isFile(inFolder(downloadName(m->version)));
            if (ok && wanted(m->version, appVersion, s) && !have) {
                ok = download(session, *m);
                if (ok)
                    changeState([&](UpdateState& t) {
                        t.ready = m->version;
                        t.readySize = m->size;
                        t.readySha256 = hex(m->sha256);
                        t.started.clear();
                        t.failed.clear(); // a newer version than the one that failed
                    });
            }
            http.close(session);
        }
    }
    int64_t at = now();
    uint64_t random = randomNumber();
    return changeState([&](UpdateState& s) { recordCheck(s, at, ok, random); });
}

DWORD WINAPI checkLoop(void*) {
    Sleep(DWORD(checkDelay * config.secondMs));
    EnterCriticalSection(&stateLock);
    UpdateState s = loadState();
    LeaveCriticalSection(&stateLock);
    // The state as this thread last recorded it: a state file that cannot be written
    // must not bring the next check forward.
    while (!closing && !sessionEnding && updatesAllowed()) {
        int64_t t = now();
        if (checkDue(s, t)) {
            s = checkOnce();
            continue;
        }
        // Looked at again at least every hour of the waits, so that a wait the clock made
        // long ends with it.
        int64_t left = std::clamp<int64_t>(s.last + s.wait - t, 1, 3600);
        Sleep(DWORD(left * config.secondMs));
    }
    return 0;
}

// Opens the verified download so that nothing can write, replace or delete it while it
// is open, and checks it once more; nothing when it is missing or not what was verified.
HANDLE openVerified(const UpdateState& s, const std::string& path) {
    HANDLE f = CreateFileW(u16(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (f == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    std::array<uint8_t, 32> want{}, digest{};
    bool ok = GetFileInformationByHandle(f, &info) &&
              (uint64_t(info.nFileSizeHigh) << 32 | info.nFileSizeLow) == s.readySize &&
              readHex(s.readySha256, want.data(), want.size());
    if (ok) {
        Sha256 h;
        char buf[65536];
        DWORD got = 0;
        while ((ok = ReadFile(f, buf, sizeof buf, &got, nullptr)) && got > 0 && (ok = h.add(buf, got))) {}
        ok = ok && h.digest(digest.data()) && digest == want;
    }
    if (ok) return f;
    CloseHandle(f);
    return nullptr;
}

// Starts the verified download's silent installer, kept open until it has started;
// false when there is none, it no longer matches (then it goes), or it could not start.
bool applyReady(bool launch) {
    if (!updatesAllowed() || setupRunning()) return false;
    EnterCriticalSection(&stateLock);
    UpdateState s = loadState();
    bool started = false;
    if (!s.ready.empty() && wanted(s.ready, appVersion, s)) {
        std::string path = inFolder(downloadName(s.ready));
        if (HANDLE f = openVerified(s, path)) {
            s.started = s.ready;
            saveState(s);
            std::string command = quoteArg(path) + " --silent " + quoteArg("--log=" + inFolder("install.log"));
            if (launch) command += " --launch";
            started = startProcess(path, command, folder);
            CloseHandle(f);
            if (!started) s.started.clear();
        } else {
            deleteFile(path);
            s.ready.clear();
        }
        saveState(s);
    }
    LeaveCriticalSection(&stateLock);
    return started;
}

std::vector<std::string> folderNames() {
    std::vector<std::string> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(u16(inFolder("*")), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(wstr(fd.cFileName));
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}

} // namespace

bool updateAtStart() {
    config = updateConfig();
    std::string data = dataDir();
    if (data.empty() || !updateAddressAllowed(config.url) || config.secondMs == 0) return false;
    InitializeCriticalSection(&stateLock);
    folder = joinPath(data, "update");
    DWORD attributes = GetFileAttributesW(u16(folder));
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    EnterCriticalSection(&stateLock);
    UpdateState s = loadState();
    // An installer still at work has the last word on its log and its file.
    if ((!s.started.empty() || !s.ready.empty()) && setupRunning()) {
        LeaveCriticalSection(&stateLock);
        return false;
    }
    const std::string before = formatState(s);
    std::optional<int64_t> exitCode;
    if (!s.started.empty()) exitCode = installExitCode(readFile(inFolder("install.log"), 65536).value_or(""));
    bool busy = settleAtStart(s, appVersion, exitCode);
    // The new version's first start: what older versions left goes, as does any download
    // cut short.
    for (const std::string& name : folderNames())
        if (!keptAtStart(name, appVersion, s)) deleteFile(inFolder(name));
    if (formatState(s) != before) saveState(s);
    LeaveCriticalSection(&stateLock);
    // A verified download whose close never came is installed now, before any window.
    return !busy && !s.ready.empty() && applyReady(true);
}

void updatePageLoaded() {
    if (armed || folder.empty()) return;
    armed = true;
    if (HANDLE t = CreateThread(nullptr, 0, checkLoop, nullptr, 0, nullptr)) CloseHandle(t);
}

void updateSessionEnding() { sessionEnding = true; }

void updateAtClose() {
    closing = true;
    if (!sessionEnding && !folder.empty()) applyReady(false);
}
