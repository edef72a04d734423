// The package's identity texts for the run log's banner: the version text, translated when a
// lookup file of the user's language has it, and the names its translations may hold.
#ifndef IDENTITY_PACKAGEINFO_H
#define IDENTITY_PACKAGEINFO_H

#include <string>

class Translator;

// The texts that replace "$PKGNAME$" and "$PKGFULLNAME$" in translated texts.
extern const char kPackageName[];
extern const char kPackageFullName[];
// The version text as the program passes it for translation (text key 0x46BDA767).
extern const char kPackageVersion[];

class Translator;

class PackageInfo {
public:
    // The package version text, translated when a lookup file of the translator's language
    // has it.
    static std::string VersionText(Translator& translator);
};

#endif
