// Finding a kit's files and describing the target machine from the options.
#include "kitcheck/kitmodel.h"

#include "host/driveutils.h"
#include "host/languages.h"
#include "kitcheck/kitfile.h"

namespace {

void StripTrailingBackslashes(std::string& folder) {
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
}

// The folders $INSDIR$ and $INSDIRLONG$ stand for: each as given, else the other one given,
// else the default.
void KitFolders(const Kit& kit, std::string& insdir, std::string& insdirLong) {
    std::string defaultShort, defaultLong;
    DefaultKitFolders(kit.folder, defaultShort, defaultLong);
    const KitOptions& options = kit.options;
    // Example: with only --insdir-long C:\Kits\Big given, both insdir and insdirLong become
    // C:\Kits\Big. The defaults apply only when neither option is given.
    insdir = !options.insdir.empty()       ? options.insdir
             : !options.insdirLong.empty() ? options.insdirLong
                                           : defaultShort;
    insdirLong = !options.insdirLong.empty() ? options.insdirLong
                 : !options.insdir.empty()   ? options.insdir
                                             : defaultLong;
    // Stripping after the choice, so a default folder gets trimmed as well as a given one.
    StripTrailingBackslashes(insdir);
    StripTrailingBackslashes(insdirLong);
}

// Fills kit.folder, kit.utility and kit.iniPath from PATH and --exe. On failure it sets a one-line
// error and returns false.
bool FindIni(const KitOptions& options, Kit& kit, std::string& error) {
    switch (KitPathKindOf(options.path)) {
    case KitPathKind::Missing:
        error = "no kit at " + options.path;
        return false;
    case KitPathKind::Folder: {
        kit.folder = options.path;
        kit.utility = options.exe.empty() ? "SETUP.EXE" : options.exe;
        // The utility's base name with .INI, so INSTALL.EXE looks for INSTALL.INI.
        const std::string iniName = FileNameOfPath(kit.utility, kWithoutExtension) + ".INI";
        KitPathKind kind;
        // The INI's host path, spelt as the folder holds it, goes straight into kit.iniPath.
        if (!ResolveKitName(kit.folder, iniName, kit.iniPath, kind)) {
            error = "the kit " + options.path + " has no " + iniName + " for " + kit.utility;
            return false;
        }
        return true;
    }
    case KitPathKind::File: {
        std::string name;
        SplitKitPath(options.path, kit.folder, name);
        const std::string baseName = FileNameOfPath(name, kWithoutExtension);
        // Example: PATH D:\kits\install.ini without --exe gives the utility install.EXE.
        // SpellUtilityAsTheKit may respell it later.
        kit.utility = options.exe.empty() ? baseName + ".EXE" : options.exe;
        const std::string iniName = FileNameOfPath(kit.utility, kWithoutExtension) + ".INI";
        // Fails only when --exe names another utility, for example --exe SETUP.EXE with
        // INSTALL.INI gives "SETUP.EXE reads SETUP.INI, not INSTALL.INI".
        if (!IniNamesEqual(iniName, name)) {
            error = kit.utility + " reads " + iniName + ", not " + name;
            return false;
        }
        kit.iniPath = options.path;
        return true;
    }
    // Other, or any kind the switch does not list, reaches the error after the switch.
    case KitPathKind::Other:
        break;
    }
    error = options.path + " is neither a kit folder nor an INI file";
    return false;
}

// The utility's name as the kit spells it, when the kit holds it: Windows reports the file's
// own spelling (the message box's default title shows it).
void SpellUtilityAsTheKit(Kit& kit) {
    std::string hostPath, folder, name;
    KitPathKind kind;
    // The name is kept as it was when the kit has no such name or the name is not a file.
    if (!ResolveKitName(kit.folder, kit.utility, hostPath, kind) || kind != KitPathKind::File)
        return;
    SplitKitPath(hostPath, folder, name);
    kit.utility = name;
}

}  // namespace

int LookupCodePage(const KitOptions& options, int language) {
    if (options.codePage) return options.codePage;
    if (language == kJapaneseLanguage) return 932;
    if (language == kRussianLanguage) return 1251;
    return 1252;
}

bool LoadKit(const KitOptions& options, Kit& kit, std::string& error) {
    // Copied first because KitFolders reads kit.options.
    kit.options = options;
    if (!FindIni(options, kit, error)) return false;
    // Respelled before machine.exeName takes the name, so the module path shows the kit's
    // spelling.
    SpellUtilityAsTheKit(kit);

    const KitFileStatus status = ReadKitFile(kit.iniPath, kKitIniSizeLimit, kit.iniBytes);
    if (status != KitFileStatus::Read) {
        error = "the INI file " + kit.iniPath + " cannot be read: " + KitFileStatusText(status);
        if (status == KitFileStatus::TooLarge)
            error += " (more than " + std::to_string(kKitIniSizeLimit >> 20) + " MB)";
        return false;
    }
    // The INI is read in --codepage or 1252, never by language as LookupCodePage picks.
    kit.iniCodePage = options.codePage ? options.codePage : 1252;
    kit.ini = IniFile::Parse(kit.iniBytes, kit.iniCodePage);

    KitMachine& machine = kit.machine;
    if (options.dateGiven) machine.now = options.date;
    machine.exeName = kit.utility;
    KitFolders(kit, machine.insdir, machine.insdirLong);
    // SetMachineVariable replaces an entry of the same name regardless of letter case, else
    // appends it, so a repeated --env keeps its last value.
    for (const auto& variable : options.environment)
        SetMachineVariable(machine, variable.first, variable.second);
    machine.codePage = kit.iniCodePage;
    // An empty host folder would make FindKitFile resolve no Windows path to a kit file.
    machine.hostFolder = kit.folder;
    return true;
}
