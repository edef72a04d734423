// Parsing of a check list value. Entries are cut at commas and line feeds, stripped of spaces
// (tabs stay: kits have relied on that), and read by the one entry parser (launch/checkentry.h)
// that kitcheck uses too. An entry whose check cannot be allocated is left out, so the loops
// never meet a gap.
#include "launch/distcheckpathwrapper.h"

#include "host/platform.h"
#include "host/text.h"
#include "launch/checkentry.h"
#include "launch/detectionchecks.h"

std::unique_ptr<DistCheck> CheckOfEntry(std::string entry, CheckFolders& folders) {
    StripBoth(entry, ' ');
    const CheckEntrySyntax syntax = ParseCheckEntry(entry);
    if (!syntax.givesCheck) return nullptr;
    switch (syntax.kind) {
    case CheckEntryKind::DiskSpace:
        return std::unique_ptr<DistCheck>(NewOrNull<DiskSpaceCheck>(syntax.text, syntax.number));
    case CheckEntryKind::Path:
        return std::unique_ptr<DistCheck>(
            NewOrNull<PathCheck>(syntax.text, syntax.number, folders));
    case CheckEntryKind::MsiProduct:
        return std::unique_ptr<DistCheck>(NewOrNull<MsiProductCheck>(syntax, folders));
    case CheckEntryKind::Registry:
    case CheckEntryKind::Registry64:
        return std::unique_ptr<DistCheck>(NewOrNull<RegistryCheck>(syntax, folders));
    case CheckEntryKind::FileVersion:
        return std::unique_ptr<DistCheck>(NewOrNull<FileVersionCheck>(syntax, folders));
    }
    return nullptr;
}

CheckList::CheckList() { checks_.reserve(kRoomStep); }

int CheckList::Append(std::unique_ptr<DistCheck> check) {
    if (!check) return 0;
    if (checks_.size() == checks_.capacity()) checks_.reserve(checks_.capacity() + kRoomStep);
    checks_.push_back(std::move(check));
    return 1;
}

void CheckList::Clear() {
    checks_.clear();
    if (checks_.capacity() > kRoomStep) {
        std::vector<std::unique_ptr<DistCheck>> fresh;
        fresh.reserve(kRoomStep);
        checks_.swap(fresh);
    }
}

int ParseCheckList(const std::string& value, CheckList& list, CheckFolders& folders) {
    list.Clear();
    std::size_t at = 0, begin = 0, end = 0;
    while (NextCheckEntry(value, at, begin, end))
        list.Append(CheckOfEntry(value.substr(begin, end - begin), folders));
    return list.Count() > 0 ? 1 : 0;
}
