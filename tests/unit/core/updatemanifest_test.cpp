// The update manifest's rules: what is read from a good one, and each way a manifest is
// refused. The signature's bytes are only read here; their check is the Windows side's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "updatemanifest.h"

namespace {

// Handed to parseManifest as the expected home throughout these tests. The manifest's home line
// has to match it byte for byte: even a capital V in the host is refused further down.
const std::string home = "https://velmora.example/home";
// 64 hex digits for 32 bytes, with pairs that count up so that a byte out of place shows: byte 9
// is 0x99 and byte 31 is 0xFF. The second half repeats the first with capital letters, so both
// cases of hex are read.
const std::string sha = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
// 128 hex digits for 64 bytes. The letter changes at byte 32, and the last pair is "Bc", so the
// start, the middle and the end can each be told apart as 0xAA, 0xBB and 0xBC.
const std::string sig = std::string(64, 'a') + std::string(63, 'B') + "c";

// The part that gets signed, 200 bytes when middle is empty. Whatever is passed as middle must
// bring its own line feed, because the signature line is joined straight onto it.
std::string body(const std::string& middle = "") {
    return "velmora-update 1\nversion 1.4\nhome " + home +
           "\nurl https://velmora.example/download/Velmora-1.4.exe\nsize 219136\nsha256 " + sha + "\n" + middle;
}
// The signature is a fixed pattern and not computed from b, so a test can change the body freely
// and still have a manifest that is well formed at its end.
std::string signedText(const std::string& b) { return b + "signature " + sig + "\n"; }
// A signed manifest of exactly `total` bytes, filled with lines of an unknown key.
std::string ofSize(size_t total) {
    std::string b = body();
    // Length of the line signedText adds: 10 for "signature " with its blank, 128 hex digits and
    // the line feed.
    const size_t signature = 139;
    while (b.size() + signature < total) {
        // Room counts the whole line, line feed included, and stops at 400 to stay under the limit
        // of 512 for a line. For a total of 4096 there are 4096 - 139 - 200 = 3757 bytes to fill:
        // nine lines of 400 and one of 157.
        size_t room = std::min<size_t>(total - signature - b.size(), 400);
        if (room < 6) room = 6; // "pad x\n" at least; the line before takes the rest
        // The 5 bytes taken off are "pad " and the line feed.
        b += "pad " + std::string(room - 5, 'p') + "\n";
    }
    return signedText(b);
}

TEST(UpdateManifest, ReadsEveryFieldAndTheSignedBytes) {
    // Kept in a variable that outlives m, since signedBytes is expected to point into this very
    // buffer.
    std::string text = signedText(body());
    auto m = parseManifest(text, home);
    // Stops the test here on a refusal, as the lines below dereference m.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->version, "1.4");
    EXPECT_EQ(m->url, "https://velmora.example/download/Velmora-1.4.exe");
    EXPECT_EQ(m->size, 219136u);
    EXPECT_EQ(m->sha256[0], 0x00);
    EXPECT_EQ(m->sha256[9], 0x99);
    EXPECT_EQ(m->sha256[31], 0xFF);
    EXPECT_EQ(m->signature[0], 0xAA);
    EXPECT_EQ(m->signature[32], 0xBB);
    EXPECT_EQ(m->signature[63], 0xBC);
    // Everything before the signature line, its line feed included.
    EXPECT_EQ(m->signedBytes, body());
    // Comparing addresses, not contents, shows that the signed bytes are a view of the input and
    // not a copy.
    EXPECT_EQ(m->signedBytes.data(), text.data());
}

TEST(UpdateManifest, AcceptsUnknownKeysAnyOrderAndTheLimits) {
    // Bodies without their signature, which the loop adds. The limits are met exactly: the note
    // line has 5 + 507 = 512 bytes without its line feed, and 67108864 is 64 * 1024 * 1024. Plain
    // http passes in the three loopback forms only.
    const std::string accepted[] = {
        body("channel stable\nnotes a later key with a long value and non-Latin text: بەخێربێی\n"),
        "velmora-update 1\nsha256 " + sha + "\nsize 1\nurl https://velmora.example/x\nhome " + home +
            "\nversion 2.0.10\n",
        body("note " + std::string(507, 'x') + "\n"), // a line of 512 bytes
        "velmora-update 1\nversion 1.4\nhome " + home + "\nurl http://127.0.0.1:8080/x\nsize 67108864\nsha256 " +
            sha + "\n",
        "velmora-update 1\nversion 1.4\nhome " + home + "\nurl http://[::1]:1/x\nsize 5\nsha256 " + sha + "\n",
        "velmora-update 1\nversion 1.4\nhome " + home + "\nurl http://localhost/x\nsize 5\nsha256 " + sha + "\n",
    };
    for (const std::string& b : accepted) EXPECT_TRUE(parseManifest(signedText(b), home)) << b;
    // Exactly 4,096 bytes in all.
    ASSERT_EQ(ofSize(4096).size(), 4096u);
    // The size was asserted just before, so a slip in ofSize cannot pass for a manifest at the
    // limit.
    EXPECT_TRUE(parseManifest(ofSize(4096), home));
}

struct Refused {
    const char* why;
    // The complete manifest, signature line included where there is one, unlike the bodies in the
    // accepted table.
    std::string text;
};

TEST(UpdateManifest, RefusesEveryBrokenRule) {
    const std::string longer = ofSize(4097);
    ASSERT_EQ(longer.size(), 4097u);
    // Swaps the first occurrence of from in the standard body, then signs the result. The text in
    // from must occur there: otherwise find gives npos and replace throws std::out_of_range.
    auto with = [](const std::string& from, const std::string& to) {
        std::string b = body();
        b.replace(b.find(from), from.size(), to);
        return signedText(b);
    };
    // parseManifest does not tell which rule refused a text, so a new row should break one rule
    // and keep the others. With two faults in a row, the test would still pass after one of the
    // rules had stopped working.
    const Refused cases[] = {
        {"over 4,096 bytes", longer},
        {"a line over 512 bytes", signedText(body("note " + std::string(508, 'x') + "\n"))},
        {"a carriage return", with("version 1.4\n", "version 1.4\r\n")},
        {"CRLF everywhere", [] {
             // Turns each line feed into CRLF, the signature line's too, where the row above
             // changes one line only.
             std::string t = signedText(body()), out;
             for (char c : t) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return out;
         }()},
        {"a NUL", with("size 219136", std::string("size 219136\0", 12))},
        {"invalid UTF-8", signedText(body("note \xC0\xAF\n"))},
        {"a surrogate in UTF-8", signedText(body("note \xED\xA0\x80\n"))},
        {"no final line feed", [] {
             std::string t = signedText(body());
             // Takes off the last line feed alone, so the signature itself is still whole.
             t.pop_back();
             return t;
         }()},
        {"another first line", with("velmora-update 1", "velmora-update 2")},
        {"a first line with a blank", with("velmora-update 1", "velmora-update 1 ")},
        {"a missing version", with("version 1.4\n", "")},
        {"a missing home", with("home " + home + "\n", "")},
        {"a missing url", with("url https://velmora.example/download/Velmora-1.4.exe\n", "")},
        {"a missing size", with("size 219136\n", "")},
        {"a missing sha256", with("sha256 " + sha + "\n", "")},
        {"a repeated version", signedText(body("version 1.4\n"))},
        {"a repeated url", signedText(body("url https://velmora.example/x\n"))},
        {"a version that is not numbers", with("version 1.4", "version 1.4-beta")},
        {"an empty version", with("version 1.4", "version ")},
        {"a version with two blanks", with("version 1.4", "version  1.4")},
        {"another home", with("home " + home, "home https://other.example/home")},
        {"a home of another case", with("home " + home, "home https://Velmora.example/home")},
        {"an http url", with("url https://velmora.example/download/Velmora-1.4.exe", "url http://velmora.example/x")},
        {"an http url to another loopback", with("url https://velmora.example/download/Velmora-1.4.exe",
                                                 "url http://127.0.0.2/x")},
        {"a url with a user", with("url https://velmora.example/download/Velmora-1.4.exe",
                                   "url https://evil@velmora.example/x")},
        {"a url with a bad port", with("url https://velmora.example/download/Velmora-1.4.exe",
                                       "url https://velmora.example:99999/x")},
        {"a file url", with("url https://velmora.example/download/Velmora-1.4.exe", "url file:///C:/x.exe")},
        {"a size over 64 MiB", with("size 219136", "size 67108865")},
        {"a size of 0", with("size 219136", "size 0")},
        {"a size with a sign", with("size 219136", "size +219136")},
        {"a size with a leading zero", with("size 219136", "size 0219136")},
        {"a huge size", with("size 219136", "size 99999999999999999999")},
        {"a short sha256", with(sha, sha.substr(1))},
        {"a sha256 not hex", with(sha, "g" + sha.substr(1))},
        {"a line without a value", signedText(body("channel\n"))},
        {"an empty line", signedText(body("\n"))},
        {"a line beginning with a blank", signedText(body(" x\n"))},
        {"a signature before the last line", signedText(body("signature " + sig + "\n"))},
        {"no signature", body()},
        {"a short signature", body() + "signature " + sig.substr(2) + "\n"},
        {"a signature not hex", body() + "signature " + sig.substr(1) + "x\n"},
        {"a signature with a trailing blank", body() + "signature " + sig + " \n"},
        {"something after the signature", signedText(body()) + "note x\n"},
        {"nothing", ""},
        {"a line feed alone", "\n"},
        {"the signature alone", "signature " + sig + "\n"},
    };
    // The reason is printed instead of the text, which may hold a NUL or invalid UTF-8.
    for (const Refused& c : cases) EXPECT_FALSE(parseManifest(c.text, home)) << c.why;
}

TEST(UpdateManifest, AddressesHttpsOrLoopbackHttpOnly) {
    for (const char* url : {"https://velmora.example/x", "https://velmora.example", "https://a.b.example:8443/x?y#z",
                            "http://127.0.0.1:5000/manifest", "http://[::1]:5000/", "http://localhost/x"})
        EXPECT_TRUE(updateAddressAllowed(url)) << url;
    // A loopback host counts only as a whole and as spelled: 127.0.0.1.example merely begins like
    // one, and 0x7f000001 is the same address written as a number. Port 0 and an empty port are
    // refused, as is a scheme in capitals.
    for (const char* url : {"http://velmora.example/x", "HTTPS://velmora.example/x", "https://", "https:///x",
                            "https://-a.example/", "https://a_b.example/", "https://velmora.example:0/",
                            "https://velmora.example:/", "https://u:p@velmora.example/", "https://velmora.example/a b",
                            "https://velmora.example\\x", "http://127.0.0.1.example/", "http://localhost.example/",
                            "http://[::2]/", "http://0x7f000001/", "ftp://velmora.example/", "velmora.example/x",
                            "https://[::1]/", "https://velmora.example/\x7F"})
        EXPECT_FALSE(updateAddressAllowed(url)) << url;
}

TEST(UpdateManifest, VersionsAndHex) {
    for (const char* v : {"1", "1.4", "10.0.22.91"}) EXPECT_TRUE(isVersionText(v)) << v;
    // A dot needs a number on both sides, so a leading, trailing or doubled one is refused.
    for (const char* v : {"", ".", "1.", ".1", "1..2", "1.4a", "-1", "1 4"}) EXPECT_FALSE(isVersionText(v)) << v;
    // The last argument of readHex counts bytes, not digits: for 2 the text must be exactly four
    // hex digits. Three, five, or three and a blank all fail.
    uint8_t b[2];
    EXPECT_TRUE(readHex("aF09", b, 2));
    EXPECT_EQ(b[0], 0xAF);
    EXPECT_EQ(b[1], 0x09);
    EXPECT_FALSE(readHex("aF0", b, 2));
    EXPECT_FALSE(readHex("aF0 ", b, 2));
    EXPECT_FALSE(readHex("aF091", b, 2));
}

} // namespace
