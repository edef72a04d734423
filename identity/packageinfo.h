// The package's identity texts for the run log's banner.
#ifndef IDENTITY_PACKAGEINFO_H
#define IDENTITY_PACKAGEINFO_H

#include <string>

class PackageInfo {
public:
    // The package version text, translated when a lookup file of the user's language has it.
    static std::string VersionText();
    // The copyright notice line: begins and ends with a line feed.
    static const char* CopyrightNotice();
};

#endif
