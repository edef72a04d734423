/*
 * Holds the catalogue of run log lines as constant tables of pieces and renders each entry in
 * three ways through one Compose loop. The guide form prints each value's shown text, the pattern
 * form prints a placeholder for each kind of value, and the filled form inserts the caller's
 * values in order. Lookups by name search the lines first and then the malformed reasons. Each
 * line ends at its first piece that has neither text nor shown. Unused slots of pieces[8] are
 * zero-filled by aggregate initialization, so they serve as that end.
 */
#include "launch/runlogcatalogue.h"

#include <cstring>

#include "launch/kitformat.h"
#include "launch/runlogtext.h"

namespace {

// Short makers of pieces, so that the table below reads as lines.

constexpr LogPiece T(const char* text) { return {text, LogValue::None, nullptr}; }
// A value piece has no text, so Compose writes only the value. shown is what the guide form prints
// in its place.
constexpr LogPiece V(LogValue value, const char* shown) { return {nullptr, value, shown}; }
constexpr LogPiece Text(const char* shown) { return V(LogValue::Text, shown); }
constexpr LogPiece OwnText(const char* shown) { return V(LogValue::OwnText, shown); }
constexpr LogPiece Number(const char* shown) { return V(LogValue::Number, shown); }
// A category section's name, which the code writes from the kit format's table.
constexpr LogPiece Constant(CategoryIndex category) {
    // The section name is taken from the kit format's table, so the guide shows the same name the
    // code writes. Compose writes it as it is and takes no caller value for it.
    return V(LogValue::Constant, kCategorySections[category].name);
}
// A printf format with one conversion of the value, and the value the guide shows in its place.
constexpr LogPiece Format(const char* format, LogValue value, const char* shown) {
    // A piece with both a format and a value. Compose puts the value into the format's conversion
    // instead of after the text.
    return {format, value, shown};
}

// RunLogLines returns the lines in this order. inGuideTable is false only for the banner's lines
// and SEAL_BOX_NOT_SHOWN. Names must differ across kLines and kReasons, because FindRunLogLine
// returns the first match and searches kLines first.
const LogLineEntry kLines[] = {
    {"BANNER_RULE", false, {T(LAUNCH_LOG_BANNER_RULE)}},
    {"BANNER_TITLE", false, {T(LAUNCH_LOG_BANNER_TITLE)}},
    {"BANNER_VERSION", false,
     {T(kLogBannerVersion), Text("<version>"), T(kLogBannerRunDate), OwnText("<run date>")}},
    {"BANNER_COPYRIGHT", false, {T(LAUNCH_LOG_BANNER_COPYRIGHT)}},
    {"COMMAND_LINE", false, {T(kLogCommandLine), Text("<command line>")}},
    {"SEAL_BOX_NOT_SHOWN", false, {T(kLogSealBoxNotShown)}},

    {"LOG_OF_KIT_IN_TEMP", true,
     {T(kLogTempFolderKit), Text("<kit folder>"), T(kLogTempFolderKitEnd)}},
    {"KIT_FOLDER_NO_ANSI_NAME", true, {T(kLogKitFolderNoAnsiName)}},
    {"KIT_SEAL_BROKEN", true,
     {T(kLogKitSealBroken), Text("<file> <reason>"), T(kLogNothingLaunched)}},
    {"SYSTEM_LIBRARY_NOT_LOADED", true,
     {T(kLogSystemLibrary), OwnText("<NAME>"), T(kLogSystemLibraryNotLoaded)}},
    {"AGENT_NOT_STARTED", true, {T(kLogAgentNotStarted)}},
    {"AGENT_MESSAGE", true, {Format(kLogAgentMessageFormat, LogValue::Hex, "81")}},
    {"AGENT_LOOP_STARTED", true, {T(kLogAgentLoopStarted)}},
    {"OPERATING_SYSTEM", true,
     {T(kLogOperatingSystem), OwnText("<category>"), T(kLogCheckingForCommand)}},
    {"LIMITED_ADMINISTRATOR", true,
     {T(kLogLimitedAdministrator), Constant(kNtPrivilegedCategory)}},
    {"RESTARTING_ELEVATED", true, {T(kLogRestartingElevated)}},
    {"ELEVATED_RUN_ENDED", true,
     {T(kLogElevatedRunEnded), V(LogValue::ExitCode, "<n> (0x<8 hex digits>)")}},
    {"ELEVATION_DECLINED", true,
     {T(kLogElevationDeclined), T(kLogGoingOnAs), Constant(kNtNonPrivilegedCategory)}},
    {"ELEVATION_FAILED", true,
     {T(kLogElevationFailed), Number("<n>"), T(kLogElevationFailedEnd), T(kLogGoingOnAs),
      Constant(kNtNonPrivilegedCategory)}},
    {"NO_COMMAND", true, {T(kLogNoCommand), OwnText("<category>"), T(kLogNoCommandEnd)}},
    {"COMMAND", true, {T(kLogCommand), Text("<command as written>")}},
    {"MESSAGE_TITLE", true, {T(kLogMessageTitle), Text("..."), T(kLogMessageEnd)}},
    {"MESSAGE_TEXT", true, {T(kLogMessageText), Text("..."), T(kLogMessageEnd)}},
    {"CHECK_PATH_FOUND", true,
     {T(kLogCheckPath), Number("i"), T(kLogCheckPathFound), Text("<path>"), T(kLogCheckNumber),
      Number("<n>"), T(kLogCheckPathFoundEnd)}},
    {"CHECK_PATH_FAILED", true,
     {T(kLogCheckPath), Number("i"), T(kLogCheckPathFailed), Text("<path>"), T(kLogCheckNumber),
      Number("<n>"), T(kLogCheckPathFailedEnd)}},
    {"CHECK_PATH_MALFORMED", true,
     {T(kLogCheckPath), Number("i"), T(kLogCheckMalformed), Text("<reason>")}},
    {"DISK_SPACE_MALFORMED", true,
     {T(kLogDiskSpace), Number("i"), T(kLogCheckMalformed), Text("<reason>")}},
    {"CHECK_PATH_VERSION_BELOW", true,
     {T(kLogCheckPath), Number("i"), T(kLogCheckVersionFound), Text("<as read>"),
      T(kLogCheckVersionBelow), Text("<V>"), T(kLogCheckPathFailedEnd)}},
    {"PACKAGE_NOT_INSTALLED", true, {T(kLogPackageNotInstalled)}},
    {"PACKAGE_INSTALLED", true, {T(kLogPackageInstalled)}},
    {"DISK_SPACE_OK", true,
     {T(kLogDiskSpace), Number("i"), T(kLogDiskSpaceOk), Text("<text>"),
      T(kLogDiskSpaceSeparator), Number("<n>"), T(kLogDiskSpaceUnit)}},
    {"DISK_SPACE_FAILED", true,
     {T(kLogDiskSpace), Number("i"), T(kLogDiskSpaceFailed), Text("<text>"),
      T(kLogDiskSpaceSeparator), Number("<n>"), T(kLogDiskSpaceUnit)}},
    {"DISK_SPACE_COMPLETED", true, {T(kLogDiskSpaceCompleted)}},
    {"INSUFFICIENT_SPACE", true, {T(kLogInsufficientSpace)}},
    {"BOX_NOT_SHOWN_QUIET", true,
     {T(kLogBoxNotShownQuiet), Text("<title>"), T(kLogBoxNotShownSeparator), Text("<text>")}},
    {"BOX_NO_DESKTOP", true, {T(kLogBoxNoDesktop)}},
    {"BOX_FAILED", true, {T(kLogBoxFailed)}},
    {"LAUNCHING", true, {T(kLogLaunching), Text("<expanded command>")}},
    {"LAUNCH_FAILED", true, {T(kLogLaunchFailed), Number("<error>"), T(kLogLaunchFailedEnd)}},
    {"LAUNCH_NO_MEMORY", true, {T(kLogLaunchNoMemory)}},
    {"LAUNCH_NOT_EXPANDED", true, {T(kLogLaunchNotExpanded)}},
    {"LAUNCH_TOO_LONG", true,
     {T(kLogLaunchTooLong), Number("<n>"), T(kLogLaunchTooLongLimit),
      V(LogValue::Constant, "32767"), T(kLogNothingLaunched)}},
    {"WAITING", true, {T(kLogWaiting)}},
    {"COMMAND_EXIT_CODE", true,
     {T(kLogCommandExitCode), V(LogValue::ExitCode, "<n> (0x<8 hex digits>)")}},
    {"WAIT_MESSAGE", true, {T(kLogWaitMessage), Number("<n>"), T(kLogWaitMessageEnd)}},
    {"AGENT_LOOP_MESSAGE", true, {T(kLogAgentLoopMessage)}},
    {"REBOOT_REQUEST", true, {T(kLogRebootRequest)}},
    {"END_SESSION", true, {T(kLogEndSession)}},
    {"END_SESSION_CANCEL", true, {T(kLogEndSessionCancel)}},
    {"WM_CLOSE", true, {T(kLogWmClose)}},
    {"WM_DESTROY", true, {T(kLogWmDestroy)}},
    {"UNREGISTERING_CLASS", true, {T(kLogUnregisteringClass)}},
    {"AGENT_THREAD_RETURNING", true, {T(kLogAgentThreadReturning)}},
    {"MAIN_EXIT", true, {T(kLogMainExit)}},
};

// Why a check entry is malformed: the value of CHECK_PATH_MALFORMED and DISK_SPACE_MALFORMED.
const LogLineEntry kReasons[] = {
    {"MALFORMED_NO_VERSION", false, {T(kLogReasonNoVersion)}},
    {"MALFORMED_VERSION_PARTS", false, {T(kLogReasonVersionParts)}},
    {"MALFORMED_VERSION_PART_ABOVE", false,
     {T(kLogReasonVersionPart), Text("<digits>"), T(kLogReasonVersionPartAbove)}},
    {"MALFORMED_VERSION_FORM", false, {T(kLogReasonVersionForm)}},
    {"MALFORMED_NUMBER_AFTER", false,
     {T(kLogReasonNumberAfter), Text("<prefix>"), T(kLogReasonNumberAfterEnd)}},
    {"MALFORMED_NO_PRODUCT_CODE", false, {T(kLogReasonNoProductCode)}},
    {"MALFORMED_NO_REGISTRY_PATH", false, {T(kLogReasonNoRegistryPath)}},
    {"MALFORMED_NO_REGISTRY_ROOT", false,
     {T(kLogReasonQuote), Text("<root>"), T(kLogReasonNoRegistryRoot)}},
    {"MALFORMED_NO_KEY_AFTER_ROOT", false, {T(kLogReasonNoKeyAfterRoot)}},
    {"MALFORMED_NO_KEY_BEFORE_VALUE", false,
     {T(kLogReasonNoKeyBeforeValue), Text("<name>"), T(kLogReasonNoKeyBeforeValueEnd)}},
    {"MALFORMED_EMPTY_NAME", false, {T(kLogReasonEmptyName)}},
    {"MALFORMED_PRODUCT_CODE_FORM", false, {T(kLogReasonProductCodeForm)}},
    {"MALFORMED_AFTER_PRODUCT_CODE", false, {T(kLogReasonAfterProductCode)}},
    {"MALFORMED_KEY_HAS_NO_VERSION", false, {T(kLogReasonKeyHasNoVersion)}},
};

// A fixed text without the line end that some texts carry.
std::string LineText(const char* text) {
    // Drops exactly one trailing '\n', so that "abc\n" gives "abc". An empty text is left empty
    // because its length of 0 skips the test.
    std::size_t length = std::strlen(text);
    if (length && text[length - 1] == '\n') --length;
    return std::string(text, length);
}

// Text and OwnText share {text}. None and Constant give an empty string, but Compose never asks
// for a value for either of them.
const char* PatternOf(LogValue value) {
    switch (value) {
    case LogValue::Text:
    case LogValue::OwnText: return "{text}";
    case LogValue::Number: return "{number}";
    case LogValue::Hex: return "{hex}";
    case LogValue::ExitCode: return "{exitcode}";
    case LogValue::None:
    case LogValue::Constant: break;
    }
    return "";
}

// The format's text with its one conversion ("%x", "%u", ...) replaced.
std::string Formatted(const char* format, const std::string& value) {
    // Replaces the two characters that start at the first '%'. For example, "id %x\n" with "81"
    // becomes "id 81". A format without '%' comes back unchanged and the value is not used.
    std::string text = LineText(format);
    const std::size_t at = text.find('%');
    return at == std::string::npos ? text : text.replace(at, 2, value);
}

// The line with each value piece written by `valueText`.
template <typename ValueText>
std::string Compose(const LogLineEntry& line, ValueText valueText) {
    // Each piece appends one part, so the result is the line's pieces joined with no separator.
    std::string result;
    for (const LogPiece& piece : line.pieces) {
        // The end marker. Without it, the zero-filled slots would reach LineText with a null text.
        if (!piece.text && !piece.shown) break;
        // The order of the tests matters. A fixed text is written stripped of its line end. A
        // Constant writes shown and consumes no caller value. A value piece that carries text is a
        // format. Any other piece is the bare value.
        if (piece.value == LogValue::None)
            result += LineText(piece.text);
        else if (piece.value == LogValue::Constant)
            result += piece.shown;
        else if (piece.text)
            result += Formatted(piece.text, valueText(piece));
        else
            result += valueText(piece);
    }
    return result;
}

}  // namespace

// The count comes from the array's size, so adding an entry to kLines needs no other change.
const LogLineEntry* RunLogLines(std::size_t* count) {
    *count = sizeof(kLines) / sizeof(kLines[0]);
    return kLines;
}

// Reasons are kept apart from the lines, so RunLogLines lists only lines, but FindRunLogLine still
// finds each reason by name.
const LogLineEntry* MalformedReasons(std::size_t* count) {
    *count = sizeof(kReasons) / sizeof(kReasons[0]);
    return kReasons;
}

// A linear search over both tables, which is enough for a few dozen entries.
const LogLineEntry* FindRunLogLine(const std::string& name) {
    for (const LogLineEntry& line : kLines)
        if (name == line.name) return &line;
    for (const LogLineEntry& reason : kReasons)
        if (name == reason.name) return &reason;
    return nullptr;
}

std::string GuideForm(const LogLineEntry& line) {
    return Compose(line, [](const LogPiece& piece) { return std::string(piece.shown); });
}

std::string PatternForm(const LogLineEntry& line) {
    // The same walk as GuideForm with the kind's placeholder in place of shown. AGENT_MESSAGE's
    // Hex value becomes {hex} inside its format.
    return Compose(line, [](const LogPiece& piece) { return std::string(PatternOf(piece.value)); });
}

// Each value piece except a Constant takes the next value. Too few values give "<missing value>"
// and extra ones are ignored. LAUNCH_TOO_LONG takes one value, because its 32767 is a Constant.
std::string FilledLine(const LogLineEntry& line, std::initializer_list<std::string> values) {
    auto next = values.begin();
    return Compose(line, [&](const LogPiece&) {
        return next == values.end() ? std::string("<missing value>") : *next++;
    });
}

// An unknown name yields the text "<no line NAME>" rather than null, so a test's comparison fails
// and shows which name was asked for.
std::string FilledLine(const std::string& name, std::initializer_list<std::string> values) {
    const LogLineEntry* line = FindRunLogLine(name);
    return line ? FilledLine(*line, values) : "<no line " + name + ">";
}
