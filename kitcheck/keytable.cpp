// The entries of kitcheck's key table. A key added to the kit format gets its entry here: a
// truth, choice or text key needs only its group, labels and meanings to be explained, linted
// and reported; a rule of its own is named here and written beside the others in kitcheck/.
#include "kitcheck/keytable.h"

#include "kitcheck/rules.h"

namespace {

constexpr KeyEntry kEntries[] = {
    {kEnableDebugKey, KeyGroup::RunLog, KeyForm::ByKind, KeyForm::ByKind, nullptr, "enabled",
     "debugging on for every run", "debugging off unless /D is given", LintDebugEnabled},
    {kLogKey, KeyGroup::RunLog, KeyForm::ByKind, KeyForm::ByKind, "Log key", "log_always",
     "every run writes its log, the program shown as Visible says", "no log unless debugging",
     nullptr},
    // The text report says what the key means for an administrator under UAC as a whole.
    {kElevateKey, KeyGroup::Uac, KeyForm::Own, KeyForm::ByKind, nullptr, "elevate", nullptr,
     nullptr, LintElevateOff},
    {kCommandKey, KeyGroup::Category, KeyForm::Own, KeyForm::Own, nullptr, "command", nullptr,
     nullptr, LintCommands},
    // The message box's title and text are shown together.
    {kMessageTitleKey, KeyGroup::Category, KeyForm::Own, KeyForm::Own, nullptr, "title", nullptr,
     nullptr, nullptr},
    {kMessageTextKey, KeyGroup::Category, KeyForm::Own, KeyForm::Own, nullptr, "text", nullptr,
     nullptr, nullptr},
    {kCheckPathKey, KeyGroup::Category, KeyForm::Own, KeyForm::Own, nullptr, "path_checks",
     nullptr, nullptr, LintPathChecks},
    {kFreeSpaceKey, KeyGroup::Category, KeyForm::Own, KeyForm::Own, nullptr, "space_checks",
     nullptr, nullptr, LintSpaceChecks},
    // The text report shows it in the launched program's window row, beside what /D does.
    {kVisibleKey, KeyGroup::Category, KeyForm::Own, KeyForm::ByKind, nullptr, "visible",
     "shown", "hidden", nullptr},
};

constexpr bool OneEntryPerRowInOrder() {
    if (sizeof(kEntries) / sizeof(kEntries[0]) != kKitKeyCount) return false;
    for (int i = 0; i < kKitKeyCount; ++i)
        if (kEntries[i].key != i) return false;
    return true;
}
static_assert(OneEntryPerRowInOrder(),
              "kitcheck/keytable.cpp: every row of the kit format needs its entry, in row order");

}  // namespace

const KeyEntry* KeyEntries(std::size_t* count) {
    *count = sizeof(kEntries) / sizeof(kEntries[0]);
    return kEntries;
}

const KeyEntry& KeyEntryOf(KitKeyIndex key) { return kEntries[key]; }
