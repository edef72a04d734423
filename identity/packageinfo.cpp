// The package's constant identity texts. The version text goes through the translator, so a
// kit can ship its translation in the component-0 lookup file of a language.
#include "identity/packageinfo.h"

#include "identity/translator.h"

const char kPackageName[] = "Orvanex Launch Utility";
const char kPackageFullName[] = "Orvanex Launch Utility 5.00 FT2";
const char kPackageVersion[] = "5.00 FT2";

std::string PackageInfo::VersionText(Translator& translator) {
    return Translate(translator, kPackageVersion, kUtilityComponent, kTranslateAsSelected);
}
