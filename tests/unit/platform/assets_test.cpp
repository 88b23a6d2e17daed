// The executable's resources and built-in files: formats the shell, the loader and the
// installer depend on.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <set>

#include "assets.h"
#include "win.h"

namespace {

template <typename T> T at(std::string_view data, size_t offset) {
    T v{};
    if (offset + sizeof(T) <= data.size()) memcpy(&v, data.data() + offset, sizeof(T));
    return v;
}

const std::string_view pngSignature("\x89PNG\r\n\x1a\n", 8);
const int iconSizes[8] = {16, 20, 24, 32, 40, 48, 64, 256};

// The files are packed into the executable; what comes out must be the files as committed.
TEST(BuiltinFiles, UnpackToTheCommittedBytes) {
    for (const char* name : {"assets/Velmora.ico", "assets/logo56.bmp", "assets/logo70.bmp",
                             "assets/logo84.bmp", "assets/logo112.bmp"}) {
        auto onDisk = readFile(std::string(VELMORA_SOURCE_DIR) + "/" + name);
        ASSERT_TRUE(onDisk) << name;
        auto built = builtinFile(name);
        ASSERT_TRUE(built) << name;
        EXPECT_TRUE(*built == *onDisk) << name << ": " << built->size() << " vs " << onDisk->size();
    }
}

TEST(BuiltinFiles, IconFileHoldsEightImagesInOrder) {
    auto ico = builtinFile("assets/Velmora.ico");
    ASSERT_TRUE(ico);
    ASSERT_EQ(at<uint16_t>(*ico, 2), 1);  // icon
    ASSERT_EQ(at<uint16_t>(*ico, 4), 8);
    for (int i = 0; i < 8; i++) {
        size_t e = 6 + 16 * i;
        int size = iconSizes[i];
        EXPECT_EQ(at<uint8_t>(*ico, e), size == 256 ? 0 : size) << size;
        EXPECT_EQ(at<uint8_t>(*ico, e + 1), size == 256 ? 0 : size) << size;
        EXPECT_EQ(at<uint16_t>(*ico, e + 6), 32) << size;
        uint32_t bytes = at<uint32_t>(*ico, e + 8), offset = at<uint32_t>(*ico, e + 12);
        ASSERT_LE(size_t(offset) + bytes, ico->size()) << size;
        std::string_view image = ico->substr(offset, bytes);
        if (size == 256) {
            EXPECT_EQ(image.substr(0, 8), pngSignature);
        } else {
            EXPECT_EQ(at<uint32_t>(image, 0), 40u) << size;             // BITMAPINFOHEADER
            EXPECT_EQ(at<int32_t>(image, 4), size) << size;
            EXPECT_EQ(at<int32_t>(image, 8), 2 * size) << size;         // colour rows + mask rows
            EXPECT_EQ(at<uint16_t>(image, 14), 32) << size;
            size_t maskRow = (size + 31) / 32 * 4;
            EXPECT_EQ(bytes, 40 + size * size * 4 + maskRow * size) << size;
        }
    }
}

TEST(BuiltinFiles, LogosAreBottomUp24BitSquaresOnTheHeaderColour) {
    const std::pair<int, size_t> logos[] = {{56, 9462}, {70, 14894}, {84, 21222}, {112, 37686}};
    for (auto [size, fileSize] : logos) {
        auto bmp = builtinFile("assets/logo" + std::to_string(size) + ".bmp");
        ASSERT_TRUE(bmp) << size;
        ASSERT_EQ(bmp->size(), fileSize) << size;
        EXPECT_EQ(bmp->substr(0, 2), "BM");
        EXPECT_EQ(at<uint32_t>(*bmp, 2), fileSize);
        EXPECT_EQ(at<uint32_t>(*bmp, 10), 54u);
        EXPECT_EQ(at<uint32_t>(*bmp, 14), 40u);
        EXPECT_EQ(at<int32_t>(*bmp, 18), size);
        EXPECT_EQ(at<int32_t>(*bmp, 22), size); // positive: rows stored bottom-up
        EXPECT_EQ(at<uint16_t>(*bmp, 28), 24);
        EXPECT_EQ(at<uint32_t>(*bmp, 30), 0u);  // no compression
        EXPECT_EQ(at<uint32_t>(*bmp, 46), 0u);  // no colour table
        size_t stride = (size * 3 + 3) / 4 * 4;
        // The whole border is the header band's colour, so the square merges with it.
        for (int k = 0; k < size; k++)
            for (auto [x, y] : {std::pair{k, 0}, {k, size - 1}, {0, k}, {size - 1, k}}) {
                size_t p = 54 + y * stride + x * 3;
                ASSERT_EQ(std::string_view(bmp->data() + p, 3), std::string_view("\x1b\x1d\x1a", 3))
                    << size << " at " << x << "," << y; // blue, green, red
            }
    }
    EXPECT_FALSE(builtinFile("assets/logo57.bmp"));
    EXPECT_FALSE(builtinFile("logo56.bmp"));
}

class Resources : public testing::Test {
protected:
    void SetUp() override {
        exe = LoadLibraryExW(L"" VELMORA_BUILD_DIR "/Velmora.exe", nullptr,
                             LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_TRUE(exe);
    }
    void TearDown() override { FreeLibrary(exe); }
    std::string_view resource(LPCWSTR type, int id) {
        HRSRC r = FindResourceExW(exe, type, MAKEINTRESOURCEW(id), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        if (!r) return {};
        return {static_cast<const char*>(LockResource(LoadResource(exe, r))), SizeofResource(exe, r)};
    }
    HMODULE exe = nullptr;
};

TEST_F(Resources, OnlyTheIconGroupAndTheManifest) {
    std::set<ULONG_PTR> types;
    EnumResourceTypesW(
        exe,
        [](HMODULE, LPWSTR type, LONG_PTR param) -> BOOL {
            reinterpret_cast<std::set<ULONG_PTR>*>(param)->insert(reinterpret_cast<ULONG_PTR>(type));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&types));
    const std::set<ULONG_PTR> want = {3 /* icon */, 14 /* icon group */, 24 /* manifest */};
    EXPECT_EQ(types, want);
}

TEST_F(Resources, IconGroupOneMatchesTheBuiltinIconFile) {
    std::string_view group = resource(RT_GROUP_ICON, 1);
    ASSERT_EQ(group.size(), 6u + 8 * 14);
    EXPECT_EQ(at<uint16_t>(group, 4), 8);
    auto ico = builtinFile("assets/Velmora.ico");
    ASSERT_TRUE(ico);
    for (int i = 0; i < 8; i++) {
        size_t e = 6 + 14 * i;
        EXPECT_EQ(at<uint8_t>(group, e), iconSizes[i] == 256 ? 0 : iconSizes[i]);
        EXPECT_EQ(at<uint16_t>(group, e + 6), 32);
        EXPECT_EQ(at<uint16_t>(group, e + 12), i + 1); // image ids 1 to 8, in order
        std::string_view image = resource(RT_ICON, i + 1);
        uint32_t bytes = at<uint32_t>(*ico, 6 + 16 * i + 8), offset = at<uint32_t>(*ico, 6 + 16 * i + 12);
        EXPECT_EQ(image, ico->substr(offset, bytes)) << iconSizes[i];
    }
}

TEST_F(Resources, ManifestAsksForCommonControlsSixAndDpiAwarenessNeverElevation) {
    std::string_view m = resource(RT_MANIFEST, 1);
    ASSERT_FALSE(m.empty());
    const char* needed[] = {
        R"(type="win32" name="Velmora.App" version="1.0.0.0" processorArchitecture="amd64")",
        "<description>Velmora</description>",
        R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
        R"(processorArchitecture="*" publicKeyToken="6595b64144ccf1df" language="*")",
        R"(level="asInvoker" uiAccess="false")",
        R"(<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>)",
        R"(<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2, PerMonitor</dpiAwareness>)",
        R"(<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>)",
    };
    for (const char* n : needed) EXPECT_NE(m.find(n), std::string_view::npos) << n;
}

} // namespace
