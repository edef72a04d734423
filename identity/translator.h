// The translator: the language of the package texts, given or chosen once from the lookup
// files a kit ships and from the user's locale, and one lazily loaded table of translations per
// product component. Everything it depends on - the folder of the lookup files, the language,
// the code page they are written in - is given to it, so SETUP.EXE (for the kit it runs from)
// and kitcheck (for the kit it checks) build it alike.
#ifndef IDENTITY_TRANSLATOR_H
#define IDENTITY_TRANSLATOR_H

#include <cstdint>
#include <string>

#include "host/codepage.h"
#include "host/languages.h"
#include "identity/componenttable.h"

// The language index that has the translator choose the language (DetectLanguage).
const int kDetectLanguage = -1;

// Finds the file system object that a lookup file path names, as the C runtime's file status
// query would: true, with the path to open it by, when there is one (a folder counts). The
// translator asks it about every lookup file it looks for.
typedef bool (*LookupFileFinder)(const std::string& path, std::string& found);

// The system's answer: the path itself, when an object of that name exists.
bool FindLookupFileAsNamed(const std::string& path, std::string& found);

class KitFolderFiles;

class Translator {
public:
    static const int kComponentCount = 4;
    static const int kLanguageCount = ::kLanguageCount;

    // lookupFolder: the folder that holds the lookup files, ending in a separator; lookup files
    // are looked for there only. languageIndex: 0-6, taken as given, or kDetectLanguage.
    // isLeadByte: the lead bytes of the code page the lookup files are written in. find: how
    // a lookup file's path is found (kitcheck finds a kit's files without regard to letter
    // case, as Windows does). sealedFiles: the files of a sealed kit, held open since its seal
    // matched; when given, a lookup file exists only when it is one of them (none can be
    // added after the check) and is read through its held handle, and `find` is not asked.
    // No lookup file is read here.
    Translator(const std::string& lookupFolder, int languageIndex, LeadByteTest isLeadByte,
               LookupFileFinder find = FindLookupFileAsNamed,
               const KitFolderFiles* sealedFiles = nullptr);
    Translator(const Translator&) = delete;
    Translator& operator=(const Translator&) = delete;

    // Chooses the language: the one the lookup folder forces (ForcedLanguage), otherwise the
    // one of the user's locale, asked through the platform seam (LanguageOfLocale). False when
    // it fell back to English.
    bool DetectLanguage();

    // Folder + component stem + language code + ".LKP".
    std::string LookupFilePath(int component, int language) const;
    // The component's file for the selected language, else its English file, as the finder
    // found it. False when neither exists.
    bool LocateLookupFile(int component, std::string& path) const;

    // The component's table; null for an index outside 0-3.
    ComponentTable* Table(int component);

    int LanguageIndex() const { return languageIndex_; }
    const std::string& LookupFolder() const { return lookupFolder_; }
    int DoubleByteFont() const { return doubleByteFont_; }
    const std::string& DialogFont() const { return dialogFont_; }
    LeadByteTest LeadBytes() const { return isLeadByte_; }
    const KitFolderFiles* SealedFiles() const { return sealedFiles_; }

private:
    // The finder's answer, or, for a sealed kit, whether the path is a held file.
    bool Find(const std::string& path, std::string& found) const;

    int languageIndex_;
    ComponentTable tables_[kComponentCount];
    std::string lookupFolder_;
    LeadByteTest isLeadByte_;
    LookupFileFinder find_;
    const KitFolderFiles* sealedFiles_;
    int doubleByteFont_ = 0;   // 1 when the dialog font is a double-byte one
    std::string dialogFont_;
};

// Folder + component stem + language code + ".LKP".
std::string LookupFilePath(const std::string& lookupFolder, int component, int language);

// The languages a kit's lookup files may force, in the order they are probed.
inline constexpr int kProbedLanguages[] = {kFrenchLanguage, kSpanishLanguage, kGermanLanguage,
                                           kJapaneseLanguage};

// The language a kit's lookup files force: of the probed languages, the one whose component-0
// file is the only one of them in the folder; -1 when none or several of them are there.
int ForcedLanguage(const std::string& lookupFolder,
                   LookupFileFinder find = FindLookupFileAsNamed);

// The language a user's default language identifier selects (kLanguages): any French, Spanish
// or German variant by its primary language, then Russian, Italian and Japanese by the whole
// identifier. False, with English, for every other identifier.
bool LanguageOfLocale(std::uint32_t languageId, int& language);

// Loads the component's table on first use. True when it is loaded; a missing or rejected
// file answers false, and the next request looks for the file again.
bool EnsureLoaded(Translator& translator, int component);

// The first record of the component with this key. When the table cannot be loaded the
// record is left untouched; when the key is absent it becomes null.
bool FindTranslation(Translator& translator, std::uint32_t key, int component,
                     const TranslationRecord*& record);

// The component whose lookup files hold the utility's own texts (RuzIre...LKP).
const int kUtilityComponent = 0;

// English (kEnglishLanguage, host/languages.h) is the language of the texts as the program
// passes them: a translator given it reads no lookup file for kTranslateAsSelected.

// Translate options, a combination of these bits.
const int kTranslateAsSelected = 0;     // look for a translation unless English is selected
const int kTranslateEvenInEnglish = 1;  // look for a translation even with English selected
const int kTranslateNever = 2;          // never look for a translation

// The text in the selected language where the component's lookup file has it (the record of
// the text's key), else the text itself; options as Translate's. No token is replaced: the
// message box's texts are shown as their translator wrote them.
std::string TranslatedText(Translator& translator, const char* text, int component, int options);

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

#endif
