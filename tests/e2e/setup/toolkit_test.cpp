// Display resources at the screen resolutions users run: font heights, icon sizes and
// the scaling rule, read from a process started after the resolution was set.
#include <gtest/gtest.h>

#include <sstream>

#include "checks.h"

using namespace drv;

namespace {

TEST(DisplayResources, FollowTheResolutionSetInTheRegistry) {
    struct Row { DWORD logPixels; std::string want; };
    // dpi, body, small, head, title, big icon, small icon, scaled 540, 400, 1
    const Row rows[] = {
        {72, "96 -13 -12 -20 -25 32 16 540 400 1"},
        {96, "96 -13 -12 -20 -25 32 16 540 400 1"},
        {120, "120 -17 -15 -25 -32 40 20 675 500 1"},
        {144, "144 -20 -18 -30 -38 48 24 810 600 1"},
        {168, "168 -23 -21 -35 -44 56 28 945 700 1"},
        {192, "192 -27 -24 -40 -51 64 32 1080 800 2"},
    };
    const std::wstring probe = widen(VELMORA_BUILD_DIR "/tests/uiprobe.exe");
    for (const Row& r : rows) {
        setDpi(r.logPixels);
        const std::wstring out = L"C:\\probe-" + std::to_wstring(r.logPixels) + L".txt";
        Proc p = start(probe, {out});
        ASSERT_TRUE(exitsWith(p, 0)) << "at " << r.logPixels;
        auto got = readBytes(out);
        ASSERT_TRUE(got) << r.logPixels;
        EXPECT_EQ(*got, r.want + "\n") << "LogPixels " << r.logPixels;
    }
}

} // namespace
