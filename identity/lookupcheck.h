// A lookup file read the way SETUP.EXE reads it (the same tokenizer, record loop and decision),
// with what SETUP.EXE does not keep: where each record stands, and, for a file it would
// reject, the line and column of the first fault and why. For kitcheck; SETUP.EXE never links
// this module.
#ifndef IDENTITY_LOOKUPCHECK_H
#define IDENTITY_LOOKUPCHECK_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/codepage.h"

struct LookupPlace {
    unsigned line = 0;    // 1-based; 0 when there is no place (a file that cannot be opened)
    unsigned column = 0;  // 1-based, in bytes from the line's first byte
};

struct LookupRecordEntry {
    std::string source;      // unescaped, as the key is computed from it
    std::string translated;  // unescaped
    std::uint32_t key = 0;
    LookupPlace place;       // the record's first number
};

struct LookupFileCheck {
    bool opened = false;  // the file could be opened for reading
    bool taken = false;   // SETUP.EXE would load it
    // The complete records in file order, as SETUP.EXE reads them (also those of a file it
    // rejects, up to the fault).
    std::vector<LookupRecordEntry> records;
    // The file ended inside a record: that record is dropped (the file is still taken when a
    // record came before it). unfinished is where the record began.
    bool endsInsideRecord = false;
    LookupPlace unfinished;
    // Why a file that opened is not taken, and where (the end of the file when it simply
    // holds no complete record).
    LookupPlace fault;
    std::string reason;
};

// Reads the file at path (a path that LookupStream opens) in the code page whose lead bytes
// isLeadByte names.
LookupFileCheck CheckLookupFile(const std::string& path, LeadByteTest isLeadByte);

// The same for a file's bytes already read whole (by a reader that refuses what is no regular
// file, or too large): read in the Windows text mode, as LookupStream reads the file.
LookupFileCheck CheckLookupBytes(const std::string& bytes, LeadByteTest isLeadByte);

#endif
