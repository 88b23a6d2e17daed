// The logo chosen for each resolution and its way through the temporary folder.
#include <gtest/gtest.h>

#include <windows.h>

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

class LogoFile : public testing::Test {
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

TEST_F(LogoFile, WrittenToTheTemporaryFolderAndLoadedFromThere) {
    for (int d : {96, 120, 144, 192}) {
        SCOPED_TRACE(d);
        dpi = d;
        logoBmp = nullptr;
        logoSize = 0;
        const int size = logoSizeFor(d);
        const std::string name = "velmora-logo" + std::to_string(size) + ".bmp";
        useTemp(dir);
        // A file left by an earlier run is overwritten.
        ASSERT_TRUE(writeFile(joinPath(dir, name), "left over from an earlier run"));
        loadLogo();
        EXPECT_EQ(logoSize, size);
        ASSERT_NE(logoBmp, nullptr);
        BITMAP bm{};
        GetObjectW(logoBmp, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, size);
        EXPECT_EQ(bm.bmHeight, size);
        auto written = readFile(joinPath(dir, name));
        auto builtin = builtinFile("assets/logo" + std::to_string(size) + ".bmp");
        ASSERT_TRUE(written && builtin);
        EXPECT_TRUE(*written == *builtin);
    }
}

TEST_F(LogoFile, NoLogoWhenTheTemporaryFolderCannotBeWritten) {
    useTemp("C:\\velmora-no-such-folder\\below");
    loadLogo();
    EXPECT_EQ(logoSize, 0);
    EXPECT_EQ(logoBmp, nullptr);
}

} // namespace
