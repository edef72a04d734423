// The banner that opens every run in the log: title, build version, the package version text,
// the run date and the copyright notice line.
#ifndef LAUNCH_BANNER_H
#define LAUNCH_BANNER_H

#include <ctime>
#include <string>

// DD-Mon-YY HH:MM:SS with English month abbreviations, whatever the user's settings.
std::string FormatRunDate(const std::tm& when);

// The banner's lines (launch/runlogtext.h) with the version text and the run date, each line
// ended by a line feed, the copyright line followed by an empty one.
std::string BuildBanner(const std::string& versionText, const std::tm& now);

class Translator;

// The banner of the run now starting. The package version text is asked of the translator
// first (its first request may read a lookup file), and the clock is read after it, so the run
// date is the moment the banner was complete.
std::string BuildRunBanner(Translator& translator);

#endif
