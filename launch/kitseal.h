// The seal check a run makes before it reads anything of its kit. An unsealed program (an
// empty seal block) goes on as ever; a sealed one goes on only when its kit's INI and lookup
// files are the very ones it was sealed with, and a program whose block cannot be trusted
// goes no further either.
#ifndef LAUNCH_KITSEAL_H
#define LAUNCH_KITSEAL_H

#include <string>

class KitFileAccess;
class RunLog;

// The text of the box a run with a broken seal shows, under the default title.
extern const char kKitSealBrokenMessage[];

// What stops the run, as "<file> <reason>", or an empty text when the run goes on:
// - an empty block: no file is looked at;
// - a block that is corrupt or of a version this program does not know: the program's own
//   file name (with its extension), then "has a corrupt seal" or "has a seal of an unknown
//   version";
// - a sealed block: "the kit folder cannot be held" when the files' folder cannot be held
//   (KitFileAccess::HoldFolder), and no file is read; else the first mismatch of
//   CompareSealWithKit for a program of this base name, such as "SETUP.INI changed content";
//   no file is read after it.
std::string FindKitSealFault(const unsigned char* block, const std::string& baseName,
                             KitFileAccess& files);

// What a run does once it knows its seal is broken, at its start or before it launches or
// restarts: it writes "Kit seal broken: <fault>. Nothing launched" and shows
// kKitSealBrokenMessage under the default title as PresentMessage does (with /Q, its line
// instead), then "Message box could not be shown" when the box could not be shown. Answers the
// run's result, kResultSealBroken.
unsigned long StopForBrokenSeal(const std::string& fault, int quiet,
                                int (*showMessage)(const std::string& text,
                                                   const std::string& title),
                                RunLog& log);

#endif
