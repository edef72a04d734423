// The kit that kitcheck checks: where its folder and INI file lie on this machine, the INI
// file's bytes and their reading, the utility's name, and the Windows machine the options
// describe. Every step of a check (the explanation, the findings) reads it; none changes it.
#ifndef KITCHECK_KITMODEL_H
#define KITCHECK_KITMODEL_H

#include <string>

#include "host/inifile.h"
#include "kitcheck/kitoptions.h"
#include "kitcheck/kitplatform.h"
#include "launch/kitformat.h"

struct Kit {
    KitOptions options;
    std::string folder;    // the kit folder on this machine
    std::string iniPath;   // the INI file on this machine, its name as the folder spells it
    std::string utility;   // the utility's file name: SETUP.EXE, INSTALL.EXE..., spelt as the
                           // kit spells it when the kit holds it
    int iniCodePage = 1252;  // the code page the INI file's text is read in
    std::string iniBytes;
    IniFile ini;
    KitMachine machine;    // the target: an NT machine with an administrator, as described
};

// The largest INI file kitcheck reads (the kit format's bound).
const std::size_t kKitIniSizeLimit = kIniSizeLimit;

// Finds the kit and reads its INI file. The INI is the utility's base name and ".INI" in the
// kit folder, matched without regard to letter case. False, with a message, when there is no
// such kit or INI file, or it cannot be read (not a regular file, unreadable, too large).
bool LoadKit(const KitOptions& options, Kit& kit, std::string& error);

// The code page of a language's lookup file: --codepage when given, else 932 for JP, 1251 for
// RU and 1252 for the others.
int LookupCodePage(const KitOptions& options, int language);

#endif
