// The translator, its language detection and lookup file location, the lazy loading of the
// component tables and Translate.
#include "identity/translator.h"

#include <cstdlib>

#include "host/dllloader.h"
#include "host/platform.h"
#include "identity/checksum.h"
#include "identity/kitfolderfiles.h"
#include "identity/lookupfile.h"
#include "identity/lookupstream.h"
#include "identity/packageinfo.h"
#include "tokenize/simpletokenize.h"

namespace {

const int kTokenLimit = 50;  // the most replacements of any one token

}  // namespace

// The folder is prefixed as given, so it must end in a separator; an empty folder gives the bare
// file name, which is how SealableLookupFileName builds the names a seal may hold.
std::string LookupFilePath(const std::string& lookupFolder, int component, int language) {
    return lookupFolder + ComponentName(component) + LanguageCode(language) + ".LKP";
}

// On a miss `found` is left as it was; on a hit it is the path unchanged.
bool FindLookupFileAsNamed(const std::string& path, std::string& found) {
    if (!LookupFileExists(path)) return false;
    found = path;
    return true;
}

namespace {

// ForcedLanguage with any finder: a LookupFileFinder or a translator's own.
template <class Finder>
int ForcedLanguageFound(const std::string& lookupFolder, const Finder& find) {
    // Counts the probed languages whose component-0 file the finder reports; `path` is only
    // scratch for the finder's answer. French and German files both present give found == 2 and so
    // -1, as does no file at all.
    int found = 0, foundLanguage = -1;
    std::string path;
    for (int language : kProbedLanguages)
        if (find(LookupFilePath(lookupFolder, 0, language), path)) {
            ++found;
            foundLanguage = language;
        }
    return found == 1 ? foundLanguage : -1;
}

}  // namespace

int ForcedLanguage(const std::string& lookupFolder, LookupFileFinder find) {
    return ForcedLanguageFound(lookupFolder, find);
}

// The first loop compares the identifier's low ten bits (the primary language) with each nonzero
// primaryId, so any sublanguage of such a language matches before any whole identifier is tried.
bool LanguageOfLocale(std::uint32_t languageId, int& language) {
    // Every variant of a primary language first, then the whole identifiers.
    for (language = 0; language < kLanguageCount; ++language)
        if (kLanguages[language].primaryId != 0 &&
            kLanguages[language].primaryId == (languageId & 0x3FF))
            return true;
    // Zero ids are skipped, so an identifier of 0 never matches an unused slot.
    for (language = 0; language < kLanguageCount; ++language)
        for (std::uint16_t id : kLanguages[language].languageIds)
            if (id != 0 && id == languageId) return true;
    language = kEnglishLanguage;
    return false;
}

// Detection runs before the font is chosen, so a detected Japanese gets the double-byte dialog
// font just as a given one does.
Translator::Translator(const std::string& lookupFolder, int languageIndex,
                       LeadByteTest isLeadByte, LookupFileFinder find,
                       const KitFolderFiles* sealedFiles)
    : languageIndex_(languageIndex), lookupFolder_(lookupFolder), isLeadByte_(isLeadByte),
      find_(find), sealedFiles_(sealedFiles) {
    if (languageIndex_ == kDetectLanguage) DetectLanguage();
    if (languageIndex_ == kJapaneseLanguage) {
        dialogFont_ = "MS PGothic";
        doubleByteFont_ = 1;
    } else {
        dialogFont_ = "MS Sans Serif";
        doubleByteFont_ = 0;
    }
}

bool Translator::DetectLanguage() {
    // Probes through Find rather than find_ directly, so with a sealed kit only held lookup files
    // can force a language.
    const int forced = ForcedLanguageFound(
        lookupFolder_,
        [this](const std::string& path, std::string& found) { return Find(path, found); });
    if (forced >= 0) {
        languageIndex_ = forced;
        return true;
    }

    char buffer[5] = {};
    // Anything other than exactly five from the platform call counts as failure and falls back to
    // English, with false.
    if (ThePlatform().getUserDefaultLanguage(buffer, sizeof(buffer)) != 5) {
        languageIndex_ = kEnglishLanguage;
        return false;
    }
    // At most four hexadecimal digits are parsed, at most 0xFFFF, which fits a long.
    buffer[4] = '\0';  // four hexadecimal digits, which strtol reads as strtoul would
    return LanguageOfLocale(std::uint32_t(std::strtol(buffer, nullptr, 16)), languageIndex_);
}

std::string Translator::LookupFilePath(int component, int language) const {
    return ::LookupFilePath(lookupFolder_, component, language);
}

bool Translator::Find(const std::string& path, std::string& found) const {
    if (!sealedFiles_) return find_(path, found);
    // For a sealed kit, find_ is never asked: a path counts only when the held files include it.
    if (!sealedFiles_->Holds(path)) return false;
    found = path;
    return true;
}

bool Translator::LocateLookupFile(int component, std::string& path) const {
    // The English fallback is skipped when English is already selected, which would only repeat
    // the same probe.
    if (Find(LookupFilePath(component, languageIndex_), path)) return true;
    return languageIndex_ != kEnglishLanguage &&
           Find(LookupFilePath(component, kEnglishLanguage), path);
}

ComponentTable* Translator::Table(int component) {
    if (component < 0 || component >= kComponentCount) return nullptr;
    return &tables_[component];
}

bool EnsureLoaded(Translator& translator, int component) {
    ComponentTable* table = translator.Table(component);
    if (!table) return false;
    // An already loaded table needs no file access; a failed load leaves the table unloaded, so
    // the next call looks for the file again.
    if (table->Loaded()) return true;
    std::string path;
    if (!translator.LocateLookupFile(component, path)) return false;
    return LoadLookupFile(*table, path, translator.LeadBytes(), translator.SealedFiles());
}

bool FindTranslation(Translator& translator, std::uint32_t key, int component,
                     const TranslationRecord*& record) {
    if (!EnsureLoaded(translator, component)) return false;
    record = translator.Table(component)->Find(key);
    return record != nullptr;
}

std::string TranslatedText(Translator& translator, const char* text, int component, int options) {
    // kTranslateNever wins over kTranslateEvenInEnglish: options 3 with French selected still
    // returns the text untranslated, without loading any table.
    bool wanted =
        translator.LanguageIndex() != kEnglishLanguage || (options & kTranslateEvenInEnglish);
    if (wanted && !(options & kTranslateNever)) {
        const TranslationRecord* record = nullptr;
        if (FindTranslation(translator, TextKey(text), component, record))
            return record->translated;
    }
    return text;
}

std::string Translate(Translator& translator, const char* text, int component, int options,
                      const char* token1, const char* value1, const char* token2,
                      const char* value2, const char* token3, const char* value3,
                      const char* token4, const char* value4, const char* token5,
                      const char* value5, const char* token6, const char* value6) {
    std::string result = TranslatedText(translator, text, component, options);

    MacroTable table;  // room for 64 entries from the start
    // The package macros are added only when the translated text contains their tokens; the
    // caller's pairs are added whenever both halves are non-null.
    if (result.find("$PKGNAME$") != std::string::npos)
        AddMacro("$PKGNAME$", table, kPackageName);
    if (result.find("$PKGFULLNAME$") != std::string::npos)
        AddMacro("$PKGFULLNAME$", table, kPackageFullName);
    const char* const pairs[][2] = {{token1, value1}, {token2, value2}, {token3, value3},
                                    {token4, value4}, {token5, value5}, {token6, value6}};
    for (const auto& pair : pairs)
        if (pair[0] && pair[1]) AddMacro(pair[0], table, pair[1]);
    // Every token in the table is replaced at most kTokenLimit times.
    SubstituteMacros(result, table, kTokenLimit);
    return result;
}
