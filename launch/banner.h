// The banner that opens every run in the log: title, build version, the package version text,
// the run date and the copyright notice line.
#ifndef LAUNCH_BANNER_H
#define LAUNCH_BANNER_H

#include <ctime>
#include <string>

// DD-Mon-YY HH:MM:SS with English month abbreviations, whatever the user's settings.
std::string FormatRunDate(const std::tm& when);

std::string BuildBanner(const std::string& versionText, const std::tm& now,
                        const char* copyrightNotice);

#endif
