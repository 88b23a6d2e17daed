// The wizard's painted frame, read back from the screen: the header and footer bands
// and the divider at their rows, the logo square at its place, size and orientation,
// and where the two header texts begin, beside the logo or without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "lang.h"
#include "checks.h"
#include "setup_ui.h"

using namespace drv;

namespace {

const COLORREF headerColour = RGB(26, 29, 27), footerColour = RGB(243, 243, 243),
               lineColour = RGB(222, 222, 222), white = RGB(255, 255, 255);

struct HeaderCase {
    const char* label;
    DWORD dpi;
    int lang; // 0 Sorani (right to left), 2 Kurmanji
    bool tempWritable;
    int logo; // edge of the logo expected
};

void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.label; }

const HeaderCase headerCases[] = {
    {"kmr_96", 96, 2, true, 56},
    {"ckb_96", 96, 0, true, 56},
    {"kmr_144", 144, 2, true, 84},
    {"ckb_144", 144, 0, true, 84},
    // The logo is made in memory: a temporary folder that is missing changes nothing.
    {"kmr_96_no_temp", 96, 2, false, 56},
    {"ckb_144_no_temp", 144, 0, false, 84},
};

class Header : public testing::TestWithParam<HeaderCase> {};

TEST_P(Header, BandsLogoAndTextIndent) {
    const HeaderCase& c = GetParam();
    auto s = [&](int v) { return v * int(c.dpi) / 96; };
    const bool rtl = c.lang == 0;
    const std::wstring temp = c.tempWritable ? L"C:\\header-temp" : L"C:\\no\\such\\folder";
    if (c.tempWritable) makeDirs(temp);
    setDpi(c.dpi);
    Proc p = start(velmoraExe(), {}, {{L"TMP", temp}, {L"TEMP", temp}});
    Wizard z = openWizard(p, c.lang);
    ASSERT_TRUE(z.next) << describeProcess(p);
    ASSERT_TRUE(waitFor([&] { return z.page() == 0 && focusOf(z.wnd) == z.next; }, seenIn(p)));
    const Image img = captureSettled(z.wnd, clientRectOnScreen(z.wnd));
    setDpi(96);
    const int W = s(540), H = s(400);
    ASSERT_EQ(img.width, W);
    ASSERT_EQ(img.height, H);

    // Bands, read at both edges where no control or text lies.
    struct Row { int y; COLORREF colour; const char* what; };
    const Row rows[] = {
        {0, headerColour, "header top"},          {s(84) - 1, headerColour, "header bottom"},
        {s(84), white, "body top"},               {s(338) - 1, white, "body bottom"},
        {s(338), lineColour, "divider"},          {s(339) - 1, lineColour, "divider bottom"},
        {s(339), footerColour, "footer top"},     {H - 1, footerColour, "footer bottom"},
    };
    for (const Row& r : rows)
        for (int x : {0, 1, W - 2, W - 1}) EXPECT_EQ(img.at(x, r.y), r.colour) << r.what << " x " << x;

    // Columns counted from the edge the header starts at: the left, or the right when
    // the window is mirrored.
    auto col = [&](int fromStart) { return rtl ? W - 1 - fromStart : fromStart; };
    const int logoTop = (s(84) - c.logo) / 2;
    if (c.logo) {
        auto want = loadBmp(widen(VELMORA_SOURCE_DIR "/assets/logo") + std::to_wstring(c.logo) + L".bmp");
        ASSERT_TRUE(want);
        ASSERT_EQ(want->width, c.logo);
        // Mirrored, the square's outer side is 24 units from the right edge; Wine's copy
        // with the picture's orientation kept lands one pixel further in, so that place
        // counts too. Flipped or elsewhere, most pixels differ.
        const int left = rtl ? W - s(24) - c.logo : s(24);
        auto wrongAt = [&](int x0) {
            int wrong = 0;
            for (int y = 0; y < c.logo; y++)
                for (int x = 0; x < c.logo; x++) wrong += img.at(x0 + x, logoTop + y) != want->at(x, y);
            return wrong;
        };
        EXPECT_EQ(rtl ? std::min(wrongAt(left), wrongAt(left - 1)) : wrongAt(left), 0)
            << "pixels of the logo square that differ from the picture, unflipped";
    }

    // The texts: the first column from the start edge that is not header colour,
    // outside the logo square, in the rows of the product name and the host name.
    const int indent = s(24) + c.logo + s(16);
    auto firstInk = [&](int top, int bottom) {
        for (int i = 0; i < W; i++) {
            if (c.logo && i >= s(24) && i < s(24) + c.logo) continue;
            for (int y = top; y < bottom; y++)
                if (img.at(col(i), y) != headerColour) return i;
        }
        return -1;
    };
    auto lastInk = [&](int top, int bottom) {
        for (int i = W - 1; i >= 0; i--)
            for (int y = top; y < bottom; y++)
                if (img.at(col(i), y) != headerColour) return i;
        return -1;
    };
    for (auto [top, bottom, what] : {std::tuple{s(14), s(50), "product name"}, std::tuple{s(50), s(72), "host name"}}) {
        int first = firstInk(top, bottom);
        EXPECT_GE(first, indent) << what;
        EXPECT_LT(first, indent + s(8)) << what;
        EXPECT_LT(lastInk(top, bottom), W - s(20)) << what;
    }
    // Nothing else in the band: above the texts and left of them only header colour.
    for (int y = 0; y < s(84); y++)
        for (int i = 0; i < std::min(indent, s(24)); i++)
            ASSERT_EQ(img.at(col(i), y), headerColour) << "y " << y << " column " << i;
    // Nothing of the logo goes through the temporary folder, nor makes a missing one.
    if (c.tempWritable) {
        EXPECT_EQ(namesIn(temp, L"velmora-logo*"), std::vector<std::wstring>{});
    } else {
        EXPECT_FALSE(exists(temp));
    }
    kill(p);
}

INSTANTIATE_TEST_SUITE_P(Table, Header, testing::ValuesIn(headerCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Links planted at the names the logo files once had in the temporary folder, one for
// each size, each to a file of its own: the wizard at every scale writes through none
// (its logo is made before its window shows).
TEST(HeaderLogo, LinksAtTheTemporaryFolderAreNotWrittenThrough) {
    const std::wstring temp = L"C:\\header-temp", kept = L"C:\\kept";
    makeDirs(temp);
    makeDirs(kept);
    std::vector<std::wstring> links;
    for (int size : {56, 70, 84, 112}) {
        std::wstring name = L"velmora-logo" + std::to_wstring(size) + L".bmp", target = kept + L"\\" + name;
        writeText(target, "mine " + std::to_string(size));
        ASSERT_TRUE(hostSymlink(target, temp + L"\\" + name));
        links.push_back(name);
    }
    std::sort(links.begin(), links.end());
    for (DWORD dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        setDpi(dpi);
        Proc p = start(velmoraExe(), {}, {{L"TMP", temp}, {L"TEMP", temp}});
        Wizard z = openWizard(p, 2);
        setDpi(96);
        ASSERT_TRUE(z.next) << describeProcess(p);
        ASSERT_TRUE(waitFor([&] { return z.page() == 0 && focusOf(z.wnd) == z.next; }, seenIn(p)));
        kill(p);
        for (int size : {56, 70, 84, 112}) {
            auto got = readBytes(kept + L"\\velmora-logo" + std::to_wstring(size) + L".bmp");
            EXPECT_TRUE(got == "mine " + std::to_string(size))
                << "the file behind the link for " << size << " holds " << (got ? got->size() : 0) << " bytes";
        }
        EXPECT_EQ(namesIn(temp, L"velmora-logo*"), links);
    }
}

// High contrast, which Wine cannot switch on: the test build's look comes from a file
// the test rewrites under the running installer, and the messages the system sends on
// a change make it draw again in the colours of the look, header and footer included.
TEST(HeaderContrast, RepaintsInTheSystemsColoursWhenTold) {
    const std::wstring look = L"C:\\look.txt";
    writeText(look, "on 000080 ffff00 000080 ffff00");
    Proc p = start(velmoraContrastExe(), {}, {{L"VELMORA_TEST_LOOK", look}});
    Chooser c = chooserControls(waitWindow(p.pid, L"VLLang"));
    ASSERT_TRUE(c.ok) << describeProcess(p);
    auto pageAt = [](HWND w) { return captureSettled(w, clientRectOnScreen(w)).at(1, 1); };
    EXPECT_TRUE(waitFor([&] { return pageAt(c.wnd) == RGB(0, 0, 128); }, seenIn(p)));
    writeText(look, "off");
    SendMessageW(c.wnd, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
    EXPECT_TRUE(waitFor([&] { return pageAt(c.wnd) == white; }, seenIn(p)));
    click(c.radios[2]);
    click(c.ok);
    Wizard z = waitWizard(p.pid);
    ASSERT_TRUE(z.next) << describeProcess(p);
    ASSERT_TRUE(waitFor([&] { return z.page() == 0 && focusOf(z.wnd) == z.next; }, seenIn(p)));

    struct Step { const char* look; UINT msg; WPARAM wp; COLORREF header, page, line, footer; const char* what; };
    const COLORREF navy = RGB(0, 0, 128), yellow = RGB(255, 255, 0), black = RGB(0, 0, 0);
    const Step steps[] = {
        {"off", 0, 0, headerColour, white, lineColour, footerColour, "own colours at start"},
        {"on 000000 ffffff 202020 ffffff", WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, black, black, white,
         RGB(32, 32, 32), "high contrast switched on"},
        {"on 000080 ffff00 000080 ffff00", WM_SYSCOLORCHANGE, 0, navy, navy, yellow, navy, "another scheme"},
        {"off", WM_SETTINGCHANGE, 0, headerColour, white, lineColour, footerColour, "switched off"},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        writeText(look, st.look);
        if (st.msg) SendMessageW(z.wnd, st.msg, st.wp, 0);
        const int H = 400;
        Image img;
        auto matches = [&] {
            img = captureSettled(z.wnd, clientRectOnScreen(z.wnd));
            return img.height == H && img.at(1, 0) == st.header && img.at(1, 83) == st.header &&
                   img.at(1, 84) == st.page && img.at(1, 337) == st.page && img.at(1, 338) == st.line &&
                   img.at(1, 339) == st.footer && img.at(1, H - 1) == st.footer;
        };
        EXPECT_TRUE(waitFor(matches, [&] {
            std::string out = "rows 0, 84, 338, 339 at x 1:";
            for (int y : {0, 84, 338, 339})
                if (y < img.height) out += " " + std::to_string(img.at(1, y));
            return out + "\n" + describeProcess(p);
        }));
    }
    kill(p);
}

} // namespace
