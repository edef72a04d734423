// The translator: language detection from shipped lookup files and the locale, lookup file
// location with the English fallback, lazy loading of component tables, and Translate.
#include "identity/translator.h"

#include <cstdio>

#include "identity/checksum.h"
#include "identity/packageinfo.h"
#include "lookupfixture.h"

namespace {

// SetUp resets this to "0409" before every test, so a test or case that changes it cannot leak its
// locale into the next one.
const char* g_locale = "0409";  // null makes the locale query fail
int g_localeQueries = 0;

// Counts every call, then answers 0 when there is no locale or the buffer is under 5 bytes, which
// four characters plus a terminator need. Otherwise it copies the text and returns its length plus
// one, so "0409" returns 5 and "407" returns 4.
int FakeLocale(char* buffer, int size) {
    ++g_localeQueries;
    if (!g_locale || size < 5) return 0;
    std::snprintf(buffer, std::size_t(size), "%s", g_locale);
    return int(std::strlen(g_locale)) + 1;
}

class TranslatorTest : public lookuptest::KitFolder {
protected:
    // The base fixture is set up first, then the globals are reset and FakeLocale is installed, so
    // every Translator built with kDetectLanguage asks FakeLocale and each query is counted.
    void SetUp() override {
        KitFolder::SetUp();
        g_locale = "0409";
        g_localeQueries = 0;
        ThePlatform().getUserDefaultLanguage = FakeLocale;
    }
    // The folder with a trailing backslash, the form LookupFolder returns and LookupFilePath puts
    // in front of each file name.
    const std::string Kit() const { return folder_ + "\\"; }
    // A translator of the kit folder in a single-byte code page.
    Translator Make(int language) const {
        return Translator(Kit(), language, lookuptest::NoLeadByte);
    }
};

TEST_F(TranslatorTest, GivenLanguageIsKeptAndNamesTheFont) {
    // Index 6 is the only language that gets "MS PGothic" and double-byte font 1. Because a
    // language is given, the locale is never asked (checked after the loop).
    for (int language = 0; language < 7; ++language) {
        Translator translator = Make(language);
        EXPECT_EQ(translator.LanguageIndex(), language);
        EXPECT_EQ(translator.LookupFolder(), Kit());
        EXPECT_EQ(translator.DialogFont(), language == 6 ? "MS PGothic" : "MS Sans Serif");
        EXPECT_EQ(translator.DoubleByteFont(), language == 6 ? 1 : 0);
    }
    EXPECT_EQ(g_localeQueries, 0);
}

TEST_F(TranslatorTest, LookupFilePathJoinsFolderStemCodeAndExtension) {
    Translator translator = Make(0);
    // The first argument picks the file's stem and the second its language code. Index 9 lies past
    // the seven languages yet still gives the EN code.
    EXPECT_EQ(translator.LookupFilePath(0, 1), Kit() + "RuzIreFR.LKP");
    EXPECT_EQ(translator.LookupFilePath(3, 6), Kit() + "RedOVuzevJP.LKP");
    EXPECT_EQ(translator.LookupFilePath(1, 9), Kit() + "RozEzuEN.LKP");
}

// The other folder stays empty, so detection there has no file to find and the locale "0409"
// leaves index 0. In the kit folder the single DE file decides, giving 2.
TEST_F(TranslatorTest, OnlyTheGivenFolderIsConsulted) {
    Write("RuzIreDE.LKP", "0 0 \"Yes\" \"Ja\"\n");
    char other[] = "/tmp/lookuptest-other-XXXXXX";
    // mkdtemp replaces the XXXXXX in the buffer itself, so other then names the directory it
    // created.
    ASSERT_NE(mkdtemp(other), nullptr);
    Translator elsewhere(std::string(other) + "\\", kDetectLanguage, lookuptest::NoLeadByte);
    EXPECT_EQ(elsewhere.LanguageIndex(), 0);
    EXPECT_EQ(elsewhere.LookupFolder(), std::string(other) + "\\");
    rmdir(other);
    Translator here = Make(kDetectLanguage);
    EXPECT_EQ(here.LanguageIndex(), 2);
    EXPECT_EQ(Translate(here, "Yes", 0, 0), "Ja");
}

// Only one probed file forces a language. The IT file is not probed, ES alone gives 3, and adding
// JP makes two, which gives -1 again.
TEST_F(TranslatorTest, ForcedLanguageNeedsExactlyOneProbedFile) {
    EXPECT_EQ(ForcedLanguage(Kit()), -1);
    Write("RuzIreIT.LKP", "");  // not one of the four probed
    EXPECT_EQ(ForcedLanguage(Kit()), -1);
    Write("RuzIreES.LKP", "");
    EXPECT_EQ(ForcedLanguage(Kit()), 3);
    Write("RuzIreJP.LKP", "");
    EXPECT_EQ(ForcedLanguage(Kit()), -1);
}

// Only the lead-byte test decides how the same bytes read. With ShiftJisLeadByte the pair 0x83
// 0x5C stays whole. With NoLeadByte the backslash and n become an escaped line feed, giving
// "\x83\n".
TEST_F(TranslatorTest, TheGivenCodePageReadsTheFiles) {
    // 0x83 0x5C is one Shift-JIS character whose second byte is a backslash.
    Write("RuzIreJP.LKP", "0 0 \"Yes\" \"\x83\x5Cn\"\n");
    Translator japanese(Kit(), kDetectLanguage, lookuptest::ShiftJisLeadByte);
    EXPECT_EQ(japanese.LanguageIndex(), 6);
    EXPECT_EQ(Translate(japanese, "Yes", 0, 0), "\x83\x5Cn");
    Translator western = Make(6);
    EXPECT_EQ(Translate(western, "Yes", 0, 0), "\x83\n");
}

// localeQueries is 0 when exactly one probed file settles the language. detected is what a later
// DetectLanguage call answers.
TEST_F(TranslatorTest, DetectionFromShippedFilesAndTheLocale) {
    struct Case {
        std::vector<const char*> files;
        const char* locale;
        int language;
        bool detected;
        int localeQueries;
    } cases[] = {
        {{"RuzIreDE.LKP", "RuzIreEN.LKP"}, "040C", 2, true, 0},  // one probed file wins
        {{"RuzIreJP.LKP"}, "0409", 6, true, 0},
        {{"RuzIreES.LKP"}, nullptr, 3, true, 0},
        {{"RuzIreFR.LKP", "RuzIreDE.LKP"}, "0C0C", 1, true, 1},  // French (Canada)
        {{"RuzIreFR.LKP", "RuzIreDE.LKP"}, "0409", 0, false, 1},
        {{"RuzIreFR.LKP", "RuzIreES.LKP", "RuzIreDE.LKP", "RuzIreJP.LKP"}, "0411", 6, true, 1},
        {{"RozEzuFR.LKP", "RuzIreRU.LKP", "RuzIreIT.LKP"}, "0409", 0, false, 1},  // not probed
        {{}, "0407", 2, true, 1},
        {{}, "0807", 2, true, 1},   // German (Switzerland)
        {{}, "0C0A", 3, true, 1},   // Spanish, modern sort
        {{}, "080C", 1, true, 1},   // French (Belgium)
        {{}, "0419", 4, true, 1},
        {{}, "0819", 4, true, 1},
        {{}, "0410", 5, true, 1},
        {{}, "0810", 5, true, 1},
        {{}, "0411", 6, true, 1},
        {{}, "0412", 0, false, 1},  // Korean: not supported
        {{}, "0809", 0, false, 1},  // English (United Kingdom)
        {{}, nullptr, 0, false, 1}, // the locale query fails
        {{}, "407", 0, false, 1},   // three digits: the call does not answer 5
    };
    // LanguageIndex is checked both before and after DetectLanguage, so detecting again must not
    // move the index. The query count is read before that call.
    for (const Case& c : cases) {
        for (const char* name : c.files) Write(name, "0 0 \"a\" \"b\"\n");
        g_locale = c.locale;
        g_localeQueries = 0;
        Translator translator = Make(kDetectLanguage);
        const std::string label =
            std::to_string(c.files.size()) + " files, locale " + (c.locale ? c.locale : "none");
        EXPECT_EQ(translator.LanguageIndex(), c.language) << label;
        EXPECT_EQ(g_localeQueries, c.localeQueries) << label;
        EXPECT_EQ(translator.DetectLanguage(), c.detected) << label;
        EXPECT_EQ(translator.LanguageIndex(), c.language) << label;
        // This removes the case's files so the next case sees only its own.
        for (const char* name : c.files) std::remove((folder_ + "/" + name).c_str());
    }
}

// Detection only probes for the file. The table stays unloaded, so the malformed content is never
// parsed.
TEST_F(TranslatorTest, DetectionReadsNoLookupFile) {
    // A malformed file would be rejected if it were read; detection only probes for it.
    Write("RuzIreDE.LKP", "not a lookup file");
    Translator translator = Make(kDetectLanguage);
    EXPECT_EQ(translator.LanguageIndex(), 2);
    EXPECT_FALSE(translator.Table(0)->Loaded());
}

// A German translator with no file fails and leaves path alone. With only the EN file it falls
// back to English. Once the DE file exists, DE is preferred.
TEST_F(TranslatorTest, LocateFallsBackToEnglish) {
    Translator german = Make(2);
    std::string path = "untouched";
    EXPECT_FALSE(german.LocateLookupFile(0, path));
    EXPECT_EQ(path, "untouched");

    Write("RuzIreEN.LKP", "");
    ASSERT_TRUE(german.LocateLookupFile(0, path));
    EXPECT_EQ(path, Kit() + "RuzIreEN.LKP");

    Write("RuzIreDE.LKP", "");
    ASSERT_TRUE(german.LocateLookupFile(0, path));
    EXPECT_EQ(path, Kit() + "RuzIreDE.LKP");

    // Component 1 has a stem of its own, so component 0's files do not answer for it.
    EXPECT_FALSE(german.LocateLookupFile(1, path));  // components are looked up separately
}

// With no files, the German locale still picks index 2, but nothing is found and Translate returns
// its input unchanged.
TEST_F(TranslatorTest, NoFilesAndGermanLocaleTranslatesNothing) {
    g_locale = "0407";
    Translator translator = Make(kDetectLanguage);
    ASSERT_EQ(translator.LanguageIndex(), 2);
    const TranslationRecord* record = nullptr;
    EXPECT_FALSE(FindTranslation(translator, TextKey("5.00 FT2"), 0, record));
    EXPECT_EQ(Translate(translator, "5.00 FT2", 0, 0), "5.00 FT2");
}

// A missing file is not remembered. The same translator finds the file once it is written.
TEST_F(TranslatorTest, MissingFileIsLookedForOnEveryRequest) {
    Translator translator = Make(1);
    // The sentinel address is only compared, never dereferenced, to show whether FindTranslation
    // wrote the out record.
    const TranslationRecord* const sentinel = reinterpret_cast<const TranslationRecord*>(16);
    const TranslationRecord* record = sentinel;
    EXPECT_FALSE(FindTranslation(translator, TextKey("Yes"), 0, record));
    EXPECT_EQ(record, sentinel);  // not loaded: the out record is left alone
    EXPECT_FALSE(EnsureLoaded(translator, 0));

    Write("RuzIreFR.LKP", "0 0 \"Yes\" \"Oui\"\n");
    ASSERT_TRUE(FindTranslation(translator, TextKey("Yes"), 0, record));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->translated, "Oui");
}

// The first content has a line break inside a text, which the tokenizer rejects. Rewriting the
// file and asking again succeeds, so a rejection is not cached.
TEST_F(TranslatorTest, RejectedFileIsTriedAgainOnTheNextRequest) {
    Translator translator = Make(1);
    const std::string path = Write("RuzIreFR.LKP", "0 0 \"Yes\" \"Oui\n\"\n");
    const TranslationRecord* record = nullptr;
    EXPECT_FALSE(FindTranslation(translator, TextKey("Yes"), 0, record));
    Write("RuzIreFR.LKP", "0 0 \"Yes\" \"Oui\"\n");
    EXPECT_TRUE(FindTranslation(translator, TextKey("Yes"), 0, record));
}

// Once loaded, the table ignores later changes to the file. "No" stays absent, "Yes" stays "Oui",
// and the table holds one record.
TEST_F(TranslatorTest, LoadedTableIsNotReloaded) {
    Translator translator = Make(1);
    Write("RuzIreFR.LKP", "0 0 \"Yes\" \"Oui\"\n");
    const TranslationRecord* record = nullptr;
    ASSERT_TRUE(FindTranslation(translator, TextKey("Yes"), 0, record));

    Write("RuzIreFR.LKP", "0 0 \"Yes\" \"Si\"\n0 0 \"No\" \"Non\"\n");
    record = reinterpret_cast<const TranslationRecord*>(16);
    EXPECT_FALSE(FindTranslation(translator, TextKey("No"), 0, record));
    EXPECT_EQ(record, nullptr);  // loaded, key absent: the out record becomes none
    ASSERT_TRUE(FindTranslation(translator, TextKey("Yes"), 0, record));
    EXPECT_EQ(record->translated, "Oui");
    EXPECT_EQ(translator.Table(0)->Count(), 1u);
}

// Component 4 has no table, so Table answers null and EnsureLoaded fails. Component -1 finds
// nothing as well. Translate hands back the input.
TEST_F(TranslatorTest, ComponentOutsideTheTablesFindsNothing) {
    Translator translator = Make(1);
    Write("RuzIreFR.LKP", "0 0 \"Yes\" \"Oui\"\n");
    const TranslationRecord* record = nullptr;
    EXPECT_EQ(translator.Table(4), nullptr);
    EXPECT_FALSE(EnsureLoaded(translator, 4));
    EXPECT_FALSE(FindTranslation(translator, TextKey("Yes"), -1, record));
    EXPECT_EQ(Translate(translator, "Yes", 4, 0), "Yes");
}

// By default English neither translates nor loads a table. kTranslateEvenInEnglish reads the EN
// file. kTranslateNever wins over it when both are given.
TEST_F(TranslatorTest, TranslateOptions) {
    Write("RuzIreEN.LKP", "0 0 \"Colour\" \"Color\"\n");
    Write("RuzIreDE.LKP", "0 0 \"Colour\" \"Farbe\"\n");
    Translator english = Make(0), german = Make(2);
    EXPECT_EQ(Translate(english, "Colour", 0, 0), "Colour");
    EXPECT_FALSE(english.Table(0)->Loaded());  // English asks for nothing by default
    EXPECT_EQ(Translate(english, "Colour", 0, kTranslateEvenInEnglish), "Color");
    EXPECT_EQ(Translate(german, "Colour", 0, 0), "Farbe");
    EXPECT_EQ(Translate(german, "Colour", 0, kTranslateNever), "Colour");
    EXPECT_EQ(Translate(english, "Colour", 0, kTranslateEvenInEnglish | kTranslateNever),
              "Colour");
    EXPECT_EQ(Translate(german, "Not there", 0, 0), "Not there");
}

// Package tokens are replaced in the translated text, and even with kTranslateNever.
TEST_F(TranslatorTest, PackageTokensAreReplacedAfterTranslation) {
    Write("RuzIreFR.LKP", "0 0 \"About\" \"A propos de $PKGFULLNAME$\"\n");
    Translator french = Make(1);
    EXPECT_EQ(Translate(french, "About", 0, 0), std::string("A propos de ") + kPackageFullName);
    EXPECT_EQ(Translate(french, "$PKGNAME$ / $PKGFULLNAME$", 0, kTranslateNever),
              std::string(kPackageName) + " / " + kPackageFullName);
}

// Of 60 occurrences of the token, the first 50 are replaced and the last 10 stay as written.
TEST_F(TranslatorTest, EachTokenIsReplacedAtMost50Times) {
    Translator english = Make(0);
    std::string text;
    for (int i = 0; i < 60; ++i) text += "$PKGNAME$;";
    std::string expected;
    for (int i = 0; i < 50; ++i) expected += std::string(kPackageName) + ";";
    for (int i = 0; i < 10; ++i) expected += "$PKGNAME$;";
    EXPECT_EQ(Translate(english, text.c_str(), 0, 0), expected);
}

// A pair is skipped when either half is null. $B$ has no value and the third pair has no key, so
// only $A$ and $D$ change. The second call shows six pairs all taking effect.
TEST_F(TranslatorTest, CallerPairsNeedBothHalves) {
    Translator english = Make(0);
    EXPECT_EQ(Translate(english, "$A$ $B$ $C$ $D$", 0, 0, "$A$", "1", "$B$", nullptr, nullptr,
                        "3", "$D$", "4"),
              "1 $B$ $C$ 4");
    EXPECT_EQ(Translate(english, "$1$$2$$3$$4$$5$$6$", 0, 0, "$1$", "a", "$2$", "b", "$3$",
                        "c", "$4$", "d", "$5$", "e", "$6$", "f"),
              "abcdef");
    // Caller pairs come after the package tokens, so a value may not bring one in.
    EXPECT_EQ(Translate(english, "$X$", 0, 0, "$X$", "$PKGNAME$"), "$PKGNAME$");
}

// LanguageOfLocale writes 0 even when it fails. ForcedLanguage gives -1 for a folder that does not
// exist. The free LookupFilePath joins the same way as the member.
TEST(LanguageChoice, ForcedLanguageAndLocaleAlone) {
    // The two halves of DetectLanguage, for a caller that explains the choice.
    int language = -1;
    EXPECT_TRUE(LanguageOfLocale(0x080C, language));
    EXPECT_EQ(language, 1);
    EXPECT_TRUE(LanguageOfLocale(0x0411, language));
    EXPECT_EQ(language, 6);
    EXPECT_FALSE(LanguageOfLocale(0x0C11, language));  // Japanese outside Japan: not in the map
    EXPECT_EQ(language, 0);
    EXPECT_EQ(ForcedLanguage("/no/such/folder/"), -1);
    EXPECT_EQ(LookupFilePath("D:\\KIT\\", 0, 1), "D:\\KIT\\RuzIreFR.LKP");
}

}  // namespace

namespace {

// Every identifier of the language table and its neighbours: a primary language in any
// variant, whole identifiers only as listed, and the table's unused (zero) slots selecting
// nothing.
TEST(LanguageChoice, LocaleIdentifiersOfEachLanguage) {
    struct Case {
        std::uint32_t languageId;
        bool found;
        int language;
    } cases[] = {
        {0x040C, true, kFrenchLanguage},   {0x100C, true, kFrenchLanguage},
        {0x0407, true, kGermanLanguage},   {0x0807, true, kGermanLanguage},
        {0x0C0A, true, kSpanishLanguage},  {0x040A, true, kSpanishLanguage},
        {0x0419, true, kRussianLanguage},  {0x0819, true, kRussianLanguage},
        {0x0410, true, kItalianLanguage},  {0x0810, true, kItalianLanguage},
        {0x0411, true, kJapaneseLanguage}, {0x0C19, false, kEnglishLanguage},
        {0x0C10, false, kEnglishLanguage}, {0x0409, false, kEnglishLanguage},
        {0x0000, false, kEnglishLanguage}, {0x0800, false, kEnglishLanguage},
        {0x0416, false, kEnglishLanguage},
    };
    // language starts at -1, so every case also shows that a failed lookup still writes
    // kEnglishLanguage. 0x0000 and 0x0800 show that zero values match nothing, and 0x0C19 and
    // 0x0C10 show that a listed primary language alone does not match.
    for (const Case& c : cases) {
        int language = -1;
        EXPECT_EQ(LanguageOfLocale(c.languageId, language), c.found) << std::hex << c.languageId;
        EXPECT_EQ(language, c.language) << std::hex << c.languageId;
    }
}

}  // namespace
