// The lookup records a translator fills for a kit's message boxes: each box text of every
// section as written (MessageTitle, MessageText) with the key SETUP.EXE looks it up by, in the
// lookup file format, the translation standing as the source until someone translates it.
#ifndef KITCHECK_LOOKUPTEMPLATE_H
#define KITCHECK_LOOKUPTEMPLATE_H

#include <ostream>
#include <string>
#include <vector>

#include "kitcheck/explain.h"
#include "kitcheck/kitmodel.h"

// The box texts a kit writes (MessageTitle, MessageText), each once, in the order of the
// categories.
std::vector<std::string> BoxTexts(const KitExplanation& explanation);

// Whether a lookup file SETUP.EXE takes holds a record for the text.
bool HasTranslation(const LookupFileEntry& file, const std::string& text);

// Writes the template for the language (an index of kLanguages): a comment naming the file it
// belongs in, then per distinct text a comment with the sections and keys that show it and its
// record.
void WriteLookupTemplate(const Kit& kit, const KitExplanation& explanation, int language,
                         std::ostream& out);

#endif
