// The languages of the package texts, one row each: the two-letter code that ends a lookup
// file's name (RuzIreDE.LKP) and the Windows language identifiers of the users who get it.
// The translator chooses from it, kitcheck describes a kit's lookup files by it.
#ifndef HOST_LANGUAGES_H
#define HOST_LANGUAGES_H

#include <cstdint>

// A language's index: its row in kLanguages, and its number wherever a language is passed.
enum LanguageIndex {
    kEnglishLanguage,  // the language of the texts as the program passes them
    kFrenchLanguage,
    kGermanLanguage,
    kSpanishLanguage,
    kRussianLanguage,
    kItalianLanguage,
    kJapaneseLanguage,
    kLanguageCount
};

struct LanguageEntry {
    const char* code;  // "DE": the lookup files' suffix, and the language's name in reports
    // The primary language identifier (the low ten bits of a LANGID) whose every variant
    // selects the language; 0 for none.
    std::uint16_t primaryId;
    // Whole language identifiers that select it, where only these variants do; 0 for none.
    std::uint16_t languageIds[2];
};

// No identifier selects English: it is what every other user gets.
inline constexpr LanguageEntry kLanguages[kLanguageCount] = {
    {"EN", 0, {0, 0}},
    {"FR", 0x0C, {0, 0}},
    {"DE", 0x07, {0, 0}},
    {"ES", 0x0A, {0, 0}},
    {"RU", 0, {0x0419, 0x0819}},  // Russia, Moldova
    {"IT", 0, {0x0410, 0x0810}},  // Italy, Switzerland
    {"JP", 0, {0x0411, 0}},       // Japan
};

// The code of a language index ("EN", "FR", "DE", "ES", "RU", "IT", "JP"); any index outside
// 0-6 gives "EN".
const char* LanguageCode(int languageIndex);

#endif
