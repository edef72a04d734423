// The translator: the language of the package texts, chosen once at start-up from the lookup
// files shipped beside the executable and from the user's locale, and one lazily loaded table
// of translations per product component.
#ifndef IDENTITY_TRANSLATOR_H
#define IDENTITY_TRANSLATOR_H

#include <cstdint>
#include <string>

#include "identity/componenttable.h"

class Translator {
public:
    static const int kComponentCount = 4;
    static const int kLanguageCount = 7;

    // -1 detects the language; any other index (0-6) is taken as given. The lookup folder is
    // the executable's folder in short form. No lookup file is read here.
    explicit Translator(int languageIndex);
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Chooses the language: a kit shipping the component-0 file of exactly one of French,
    // Spanish, German and Japanese runs in it; otherwise the user's locale decides. False
    // when it fell back to English.
    bool DetectLanguage();

    // Folder + component stem + language code + ".LKP".
    std::string LookupFilePath(int component, int language) const;
    // The component's file for the selected language, else its English file. False when
    // neither exists.
    bool LocateLookupFile(int component, std::string& path) const;

    // The component's table; null for an index outside 0-3.
    ComponentTable* Table(int component);

    int LanguageIndex() const { return languageIndex_; }
    const std::string& LookupFolder() const { return lookupFolder_; }
    int DoubleByteFont() const { return doubleByteFont_; }
    const std::string& DialogFont() const { return dialogFont_; }

private:
    int languageIndex_;
    ComponentTable tables_[kComponentCount];
    std::string lookupFolder_;
    int doubleByteFont_ = 0;   // 1 when the dialog font is a double-byte one
    std::string dialogFont_;
};

// The process-wide translator, built during static initialisation with language detection.
Translator& TheTranslator();

// Loads the component's table on first use. True when it is loaded; a missing or rejected
// file answers false, and the next request looks for the file again.
bool EnsureLoaded(Translator& translator, int component);

// The first record of the component with this key. When the table cannot be loaded the
// record is left untouched; when the key is absent it becomes null.
bool FindTranslation(Translator& translator, std::uint32_t key, int component,
                     const TranslationRecord*& record);

// The component whose lookup files hold the utility's own texts (RuzIre...LKP).
const int kUtilityComponent = 0;

// Translate options, a combination of these bits.
const int kTranslateAsSelected = 0;     // look for a translation unless English is selected
const int kTranslateEvenInEnglish = 1;  // look for a translation even with English selected
const int kTranslateNever = 2;          // never look for a translation

// The text in the selected language where the component's lookup file has it, with
// "$PKGNAME$" and "$PKGFULLNAME$" replaced, then the caller's token/value pairs (a pair with
// either half null is skipped). Each token is replaced at most 50 times.
std::string Translate(Translator& translator, const char* text, int component, int options,
                      const char* token1 = nullptr, const char* value1 = nullptr,
                      const char* token2 = nullptr, const char* value2 = nullptr,
                      const char* token3 = nullptr, const char* value3 = nullptr,
                      const char* token4 = nullptr, const char* value4 = nullptr,
                      const char* token5 = nullptr, const char* value5 = nullptr,
                      const char* token6 = nullptr, const char* value6 = nullptr);

// The same through the process-wide translator.
std::string Translate(const char* text, int component, int options,
                      const char* token1 = nullptr, const char* value1 = nullptr,
                      const char* token2 = nullptr, const char* value2 = nullptr,
                      const char* token3 = nullptr, const char* value3 = nullptr,
                      const char* token4 = nullptr, const char* value4 = nullptr,
                      const char* token5 = nullptr, const char* value5 = nullptr,
                      const char* token6 = nullptr, const char* value6 = nullptr);

#endif
