// The copy that the signing check signed (tools/check-build.sh signing) still starts as
// the installer: the signature is read by Windows, never by the program or its loader.
// CTest runs this after that check; the general end-to-end run leaves it out.
#include <gtest/gtest.h>

#include "checks.h"
#include "driver.h"

using namespace drv;

namespace {

TEST(SignedCopy, StartsAsTheInstaller) {
    const std::wstring signedCopy = widen(VELMORA_BUILD_DIR "/signed/Velmora.exe");
    ASSERT_TRUE(exists(signedCopy)) << "no signed copy: the Build.Signing test makes it";
    // Where a browser would have saved the download.
    const std::wstring exe = L"C:\\users\\Public\\Downloads\\Velmora-setup.exe";
    ASSERT_TRUE(copyTo(signedCopy, exe));
    Proc p = start(exe);
    ASSERT_TRUE(p.handle) << describeProcess(p);
    HWND chooser = waitWindow(p.pid, L"VLLang");
    ASSERT_TRUE(chooser) << "no language chooser; " << describeProcess(p);
    PostMessageW(chooser, WM_CLOSE, 0, 0);
    EXPECT_TRUE(exitsWith(p, 0));
}

} // namespace
