// Sealing an executable file in place: kitcheck reads the whole file (never through a link,
// never a file of several hard links), has identity/imageseal.h fill the block in those bytes,
// and replaces the original whole with the result (KitFileReplacement), so sealing one kit
// never writes a file of another.
#ifndef KITCHECK_SEALEXE_H
#define KITCHECK_SEALEXE_H

#include <string>
#include <vector>

#include "identity/imageseal.h"

// Fills the seal block of the executable at `path` (a path of the machine kitcheck runs on)
// with a seal of `files` for a program of base name `baseName`, the first file being its INI.
// Everything is checked before anything is written; the sealed image goes to a new file in
// the same folder, which is renamed over the original once it is whole, and the file is read
// back to make sure that nothing but the block changed.
SealExeResult SealExecutable(const std::string& path, const std::string& baseName,
                             const std::vector<SealFile>& files);

// Test seam: when set, asked once the new file holds the first half of the sealed image;
// true stops sealing there as a crash would, the unfinished new file left beside the original.
extern bool (*g_sealCrashesHalfway)(const std::string& newFile);

#endif
