// The language codes and component stems that name the lookup files: a file is the
// component stem, the language code and ".LKP", for instance RuzIreFR.LKP.
#include "host/languages.h"

#include "host/dllloader.h"

namespace {
const char* const kComponentNames[] = {"RuzIre", "RozEzu", "DazEdo", "RedOVuzev"};
}  // namespace

// The unsigned comparison sends negative indexes to the default entry too, so no index can
// read outside the tables.
const char* LanguageCode(int languageIndex) {
    return kLanguages[unsigned(languageIndex) < kLanguageCount ? languageIndex : kEnglishLanguage]
        .code;
}

const char* ComponentName(int componentIndex) {
    return unsigned(componentIndex) < 4 ? kComponentNames[componentIndex] : kComponentNames[0];
}
