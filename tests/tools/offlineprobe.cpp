// Writes the app's offline page in each language, made by the app's own code with the
// built host name, as OUTDIR\offline-LANG.html, for tools/shots.sh to render:
//   offlineprobe OUTDIR
#include <cstdio>
#include <string>

#include "lang.h"
#include "offlinepage.h"
#include "settings.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return 2;
    bool ok = true;
    for (const wchar_t* code : {L"ckb", L"bad", L"kmr"}) {
        const std::string page = offlinePage(langFor(std::string(code, code + 3)), siteHost);
        const std::wstring path = std::wstring(argv[1]) + L"\\offline-" + code + L".html";
        FILE* f = _wfopen(path.c_str(), L"wb");
        bool written = f && fwrite(page.data(), 1, page.size(), f) == page.size();
        if (f && fclose(f) != 0) written = false;
        fwprintf(stderr, L"%ls %ls\n", written ? L"wrote" : L"could not write", path.c_str());
        ok = written && ok;
    }
    return ok ? 0 : 1;
}
