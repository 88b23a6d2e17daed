/*
 * Holds the interface texts as one constant table and finds records in it by language code.
 * findLang searches the table, and langFor builds on it to hand out a copy, with an empty record
 * in place of a missing one. languageTag stands apart: it maps codes by its own list and does not
 * read the table, so a code added to langs needs a case there too. The records are filled by
 * position, in the order of Lang's fields; two texts swapped still compile and show up only on
 * screen.
 */
#include "lang.h"

// Starts with no code, no texts and left-to-right direction, and stays so until a record is
// assigned to it. A text read before then is empty, and its data() is null, so it must be used
// with its size and not as a C string.
Lang curLang;

// Compares the code exactly, letter case included: "ckb" is found, "CKB" and "ckb-IQ" are not. The
// result points into langs, which lasts as long as the program, so the caller may keep the pointer
// and must not free it.
const Lang* findLang(std::string_view code) {
    // By reference, because the address of l is returned: with a copy per turn, the pointer would
    // refer to a local that is gone when the caller reads it.
    for (const Lang& l : langs)
        if (l.Code == code) return &l;
    return nullptr;
}

// Returns by value, so the caller may change its record without touching the table; the copied
// views still point at literals that outlive it. An unknown code is not kept: langFor("en") has an
// empty Code, which is how a caller can tell that nothing was found.
Lang langFor(std::string_view code) {
    const Lang* l = findLang(code);
    return l ? *l : Lang{};
}

std::string languageTag(std::string_view code) {
    // These two codes are valid language tags as they stand, so they pass through unchanged; the
    // returned string is a copy that does not depend on the caller's view.
    if (code == "ckb" || code == "kmr") return std::string(code);
    // Must not pass through like the other two: as a language tag, "bad" names the Banda
    // languages. The Arab subtag sets these texts apart from plain "kmr", whose texts here are in
    // Latin script.
    if (code == "bad") return "kmr-Arab";
    // Also reached with the empty Code of a record that langFor made for an unknown code, so such
    // a record gets no tag rather than a guessed one.
    return {};
}

// Constant data in the executable: nothing is built or copied at start.
constinit const Lang langs[3] = {
    // Sorani, written right to left.
    Lang{
        "ckb",
        "دامەزراندنی ڤێلمۆرا", // Title
        "بەخێربێیت", // Welcome
        "ئەم بەرنامەیە ڤێلمۆرا لەسەر کۆمپیوتەرەکەت دادەمەزرێنێت. دواتر لە ڕووکاری کۆمپیوتەر و لیستی Start دەیدۆزیتەوە.\r\n\r\nڤێلمۆرا هەمیشە نوێیە: هەموو گۆڕانکارییەکان خۆکارانە دێن و هیچ کاتێک پێویست ناکات نوێی بکەیتەوە.", // WelcomeBody
        "شوێنی دامەزراندن", // FolderHead
        "ڤێلمۆرا لەم فۆڵدەرەدا دادەمەزرێت. بۆ گۆڕینی، «گەڕان» دابگرە.", // FolderBody
        "گەڕان…", // Browse
        "فۆڵدەرێک بۆ دامەزراندنی ڤێلمۆرا هەڵبژێرە", // BrowseTitle
        "ئایکۆن لەسەر ڕووکاری کۆمپیوتەر دابنێ", // Desktop
        "گەڕانەوە", // Back
        "دواتر", // Next
        "دامەزراندن", // Install
        "پاشگەزبوونەوە", // Cancel
        "تەواو", // Finish
        "دادەمەزرێت…", // Installing
        "ڤێلمۆرا لەسەر کۆمپیوتەرەکەت دادەمەزرێت. تکایە چاوەڕێ بکە.", // InstallingBody
        "تەواو بوو!", // DoneHead
        "ڤێلمۆرا بە سەرکەوتوویی دامەزرا. لە ڕووکاری کۆمپیوتەر و لیستی Start دەیدۆزیتەوە.", // DoneBody
        "ئێستا ڤێلمۆرا بکەرەوە", // Launch
        "دڵنیایت دەتەوێت دامەزراندنەکە ڕابگریت؟", // CancelAsk
        "نەتوانرا لەم فۆڵدەرەدا دابمەزرێت. تکایە فۆڵدەرێکی تر هەڵبژێرە.", // ErrFolder
        "دڵنیایت دەتەوێت ڤێلمۆرا لەسەر کۆمپیوتەرەکەت لاببەیت؟", // UninstallAsk
        "ڤێلمۆرا لەسەر کۆمپیوتەرەکەت لابرا.", // UninstallDone
        "پەیوەندی نییە", // OfflineTitle
        "پەیوەندیکردن بە خزمەتگوزارییەکەوە سەرکەوتوو نەبوو و ڤێلمۆرا خۆکارانە دووبارە هەوڵ دەداتەوە.", // OfflineBody
        "ئێستا هەوڵ بدەرەوە", // OfflineRetry
        "ڤێلمۆرا ئێستا کراوەیە و بۆ دامەزراندن دادەخرێت. پێشتر کارەکانت پاشەکەوت بکە.", // FolderRunning
        "شوێنی پێویست لەسەر دیسکەکە نییە. هەندێک شوێن چۆڵ بکە و دووبارە هەوڵ بدەرەوە.", // ErrDiskFull
        "فایلێکی ڤێلمۆرا لەلایەن بەرنامەیەکی ترەوە بەکاردێت. ئەو بەرنامەیە دابخە و دووبارە هەوڵ بدەرەوە.", // ErrInUse
        "ڕێگە بە ڤێلمۆرا نەدرا فایلەکانی بنووسێت. دووبارە هەوڵ بدەرەوە.", // ErrDenied
        "ڤێلمۆرا دانەمەزرا. تکایە دووبارە هەوڵ بدەرەوە.", // ErrOther
        "ڤێلمۆرا هێشتا کار دەکات. دایبخە و دووبارە هەوڵ بدەرەوە.", // UninstallRunning
        true,
    },
    // Badini, written right to left.
    Lang{
        "bad",
        "دامەزراندنا ڤێلمۆرا", // Title
        "ب خێر بێی", // Welcome
        "ئەڤ بەرنامە ڤێلمۆرا ل سەر کۆمپیوتەرێ تە دادمەزرینیت. پاشی ل سەر رووکارێ کۆمپیوتەری و لیستا Start دێ بینی.\r\n\r\nڤێلمۆرا هەردەم نوییە: هەمی گوهۆڕین ب خۆکاری دهێن و چ جاران پێتڤی ناکەت نوی بکەی.", // WelcomeBody
        "جهێ دامەزراندنێ", // FolderHead
        "ڤێلمۆرا دێ د ڤی فۆلدەریدا دامەزریت. بۆ گوهۆڕینێ، «لێگەریان» بگرە.", // FolderBody
        "لێگەریان…", // Browse
        "فۆلدەرەکێ بۆ دامەزراندنا ڤێلمۆرا هەلبژێرە", // BrowseTitle
        "ئایکۆنەکێ ل سەر رووکارێ کۆمپیوتەری دانە", // Desktop
        "زڤڕین", // Back
        "پاشی", // Next
        "دامەزراندن", // Install
        "پاشگەزبوون", // Cancel
        "ب دووماهی ئینان", // Finish
        "دهێتە دامەزراندن…", // Installing
        "ڤێلمۆرا ل سەر کۆمپیوتەرێ تە دهێتە دامەزراندن. هیڤییە چاڤەرێ بکە.", // InstallingBody
        "ب دووماهی هات!", // DoneHead
        "ڤێلمۆرا ب سەرکەفتی هاتە دامەزراندن. ل سەر رووکارێ کۆمپیوتەری و لیستا Start دێ بینی.", // DoneBody
        "نوکە ڤێلمۆرا ڤەکە", // Launch
        "تو پشتراستی تە دڤێت دامەزراندنێ راوەستینی؟", // CancelAsk
        "نەشیا د ڤی فۆلدەریدا دامەزریت. هیڤییە فۆلدەرەکێ دی هەلبژێرە.", // ErrFolder
        "تو پشتراستی تە دڤێت ڤێلمۆرا ژ سەر کۆمپیوتەرێ خۆ لابەی؟", // UninstallAsk
        "ڤێلمۆرا ژ سەر کۆمپیوتەرێ تە هاتە لابرن.", // UninstallDone
        "پەیوەندی نینە", // OfflineTitle
        "پەیوەندیکرن ب خزمەتگوزاریێ ڤە سەرنەکەفت و ڤێلمۆرا دێ ب خۆکاری جارەکا دی هەول دەت.", // OfflineBody
        "نوکە هەول بدە", // OfflineRetry
        "ڤێلمۆرا نوکە ڤەکرییە و بۆ دامەزراندنێ دێ هێتە گرتن. بەری هینگێ کارێ خۆ پاشەکەفت بکە.", // FolderRunning
        "جهێ پێتڤی ل سەر دیسکێ نینە. هندەک جهان ڤالا بکە و جارەکا دی هەول بدە.", // ErrDiskFull
        "فایلەکێ ڤێلمۆرا ژ لایێ بەرنامەکێ دی ڤە دهێتە بکارئینان. وی بەرنامەی بگرە و جارەکا دی هەول بدە.", // ErrInUse
        "رێ ب ڤێلمۆرا نەهاتە دان کو فایلێن خۆ بنڤیسیت. جارەکا دی هەول بدە.", // ErrDenied
        "ڤێلمۆرا نەهاتە دامەزراندن. هیڤییە جارەکا دی هەول بدە.", // ErrOther
        "ڤێلمۆرا هێشتا کار دکەت. وێ بگرە و جارەکا دی هەول بدە.", // UninstallRunning
        true,
    },
    // Kurmanji, written left to right.
    Lang{
        "kmr",
        "Sazkirina Velmora", // Title
        "Bi xêr hatî", // Welcome
        "Ev bername Velmora li ser komputera te saz dike. Paşê tu yê wê li ser sermaseyê û di lîsteya Startê de bibînî.\r\n\r\nVelmora her dem nû ye: hemû guhertin bixweber tên û qet ne hewce ye tu wê nû bikî.", // WelcomeBody
        "Cihê sazkirinê", // FolderHead
        "Velmora dê di vê peldankê de were sazkirin. Ji bo guhertinê, «Bigere» bitikîne.", // FolderBody
        "Bigere…", // Browse
        "Peldankekê ji bo sazkirina Velmora hilbijêre", // BrowseTitle
        "Îkonekê li ser sermaseyê deyne", // Desktop
        "Vegere", // Back
        "Pêş", // Next
        "Saz bike", // Install
        "Betal bike", // Cancel
        "Biqedîne", // Finish
        "Tê sazkirin…", // Installing
        "Velmora li ser komputera te tê sazkirin. Ji kerema xwe li bendê bimîne.", // InstallingBody
        "Temam!", // DoneHead
        "Velmora bi serkeftî hate sazkirin. Tu yê wê li ser sermaseyê û di lîsteya Startê de bibînî.", // DoneBody
        "Niha Velmora veke", // Launch
        "Tu piştrast î ku dixwazî sazkirinê rawestînî?", // CancelAsk
        "Di vê peldankê de nehat sazkirin. Ji kerema xwe peldankeke din hilbijêre.", // ErrFolder
        "Tu piştrast î ku dixwazî Velmora ji komputera xwe rakî?", // UninstallAsk
        "Velmora ji komputera te hate rakirin.", // UninstallDone
        "Girêdan tune", // OfflineTitle
        "Girêdana bi xizmetê re bi ser neket û Velmora dê bixweber dîsa biceribîne.", // OfflineBody
        "Niha biceribîne", // OfflineRetry
        "Velmora niha vekirî ye û ji bo sazkirinê dê were girtin. Berê karê xwe tomar bike.", // FolderRunning
        "Li ser dîskê cih têr nake. Hinek cih vala bike û dîsa biceribîne.", // ErrDiskFull
        "Pelek a Velmora ji aliyê bernameyeke din ve tê bikaranîn. Wê bernameyê bigire û dîsa biceribîne.", // ErrInUse
        "Destûr nehat dayîn ku Velmora pelên xwe binivîse. Dîsa biceribîne.", // ErrDenied
        "Velmora nehat sazkirin. Ji kerema xwe dîsa biceribîne.", // ErrOther
        "Velmora hîn dixebite. Wê bigire û dîsa biceribîne.", // UninstallRunning
        false,
    },
};
