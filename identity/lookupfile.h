// Reading a lookup file into a component table. A file is taken whole or not at all: a
// malformed record rejects it, while an end of input inside a record keeps the records
// completed before it.
#ifndef IDENTITY_LOOKUPFILE_H
#define IDENTITY_LOOKUPFILE_H

#include <string>

#include "host/codepage.h"
#include "identity/componenttable.h"

// Replaces the backslash escapes of a text as written in a lookup file (\\ \a \b \f \n \r \t
// \v \? \" \') by the bytes they stand for. Any other backslash, such as the one of \x41,
// stays as written. Double-byte characters (those isLeadByte opens) are copied whole.
void UnescapeText(std::string& text, LeadByteTest isLeadByte);

// Reads the file at path, in the code page whose lead bytes isLeadByte names, into the table
// unless it is loaded already. True when the table is loaded; false leaves it empty and not
// loaded, so a later request tries the file again.
bool LoadLookupFile(ComponentTable& table, const std::string& path, LeadByteTest isLeadByte);

#endif
