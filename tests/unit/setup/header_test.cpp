// The logo chosen for each resolution, and the bitmap made of it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "assets.h"
#include "envguard.h"
#include "header.h"
#include "paths.h"
#include "ui.h"
#include "win.h"

namespace {

TEST(Logo, LargestSizeThatFitsTheResolution) {
    const std::pair<int, int> cases[] = {
        {96, 56},  {113, 56},  {114, 70},  {120, 70},  {137, 70},  {138, 84},
        {144, 84}, {168, 84},  {185, 84},  {186, 112}, {192, 112}, {480, 112},
    };
    for (auto [d, size] : cases) EXPECT_EQ(logoSizeFor(d), size) << d;
}

class LogoBitmap : public testing::Test {
protected:
    void SetUp() override {
        dir = "C:\\velmora-unit-logo";
        CreateDirectoryW(u16(dir), nullptr);
    }
    void TearDown() override {
        dpi = 96;
        logoBmp = nullptr;
        logoSize = 0;
    }
    void useTemp(const std::string& d) { SetEnvironmentVariableW(L"TMP", u16(d)); }
    EnvGuard tmp{L"TMP"};
    std::string dir;
};

// The bitmap holds the built-in picture's very rows, read back in its own format; the
// temporary folder, usable or not, plays no part.
TEST_F(LogoBitmap, MadeInMemoryFromTheBuiltInPicture) {
    for (std::string temp : {dir, std::string("C:\\velmora-no-such-folder\\below")}) {
        useTemp(temp);
        for (int d : {96, 120, 144, 192}) {
            SCOPED_TRACE(temp + " " + std::to_string(d));
            dpi = d;
            logoBmp = nullptr;
            logoSize = 0;
            const int size = logoSizeFor(d);
            const std::string name = joinPath(dir, "velmora-logo" + std::to_string(size) + ".bmp");
            // What stands at the name the logo once had stays as it is.
            ASSERT_TRUE(writeFile(name, "not the logo"));
            loadLogo();
            EXPECT_EQ(logoSize, size);
            ASSERT_NE(logoBmp, nullptr);
            BITMAP bm{};
            GetObjectW(logoBmp, sizeof bm, &bm);
            EXPECT_EQ(bm.bmWidth, size);
            EXPECT_EQ(bm.bmHeight, size);
            auto builtin = builtinFile("assets/logo" + std::to_string(size) + ".bmp");
            ASSERT_TRUE(builtin);
            const size_t offset = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
            std::string rows(builtin->size() - offset, '\0');
            BITMAPINFO info{};
            memcpy(&info.bmiHeader, builtin->data() + sizeof(BITMAPFILEHEADER), sizeof(BITMAPINFOHEADER));
            HDC screen = GetDC(nullptr);
            EXPECT_EQ(GetDIBits(screen, logoBmp, 0, size, rows.data(), &info, DIB_RGB_COLORS), size);
            ReleaseDC(nullptr, screen);
            EXPECT_TRUE(rows == builtin->substr(offset)) << "the rows differ from the picture's";
            EXPECT_EQ(readFile(name), "not the logo");
            DeleteObject(logoBmp);
        }
    }
}

} // namespace
