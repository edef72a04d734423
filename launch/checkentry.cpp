// The entry parser. The old kinds read exactly as they always have: a number part that is not
// ">=V" goes through atoi, and an entry without a known prefix is a path. Only text that no
// working kit holds changes meaning: a path whose number part begins with ">=" (atoi read 0
// there, "a file of 0 bytes") and the three detection prefixes (which could only name a data
// stream of a file in a drive's root folder).
#include "launch/checkentry.h"

#include <climits>
#include <cstdlib>

#include "host/text.h"
#include "launch/runlogtext.h"

namespace {

struct KindRow {
    const char* prefix;
    const char* report;
};

const KindRow kKinds[] = {
#define LAUNCH_KIND_ROW(name, prefix, report) {prefix, report},
    LAUNCH_CHECK_ENTRY_KINDS(LAUNCH_KIND_ROW)
#undef LAUNCH_KIND_ROW
};

// The kinds whose prefix decides them, longest first where one prefix begins another.
const CheckEntryKind kPrefixed[] = {CheckEntryKind::DiskSpace, CheckEntryKind::MsiProduct,
                                    CheckEntryKind::Registry, CheckEntryKind::Registry64};

// Reads a number the way atoi does (blanks, a sign, digits up to the first non-digit; 0 when
// there are none), clamping on overflow to INT_MAX or INT_MIN as the Windows C runtime does.
// strtol clamps to the range of long, which may be wider than int.
int ReadNumber(const char* text) {
    const long value = std::strtol(text, nullptr, 10);
    return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : int(value);
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

const char* CheckEntryPrefix(CheckEntryKind kind) { return kKinds[int(kind)].prefix; }
const char* CheckEntryKindName(CheckEntryKind kind) { return kKinds[int(kind)].report; }

CheckEntrySyntax ParseCheckEntry(const std::string& entry) {
    CheckEntrySyntax syntax;
    std::string own = entry;
    std::string numberPart;
    const std::size_t semicolon = entry.find(';');
    if (semicolon != std::string::npos) {
        numberPart = entry.substr(semicolon + 1);
        own.erase(semicolon);  // blanks before the semicolon stay part of the text
    }
    if (own.empty()) return syntax;

    for (CheckEntryKind kind : kPrefixed)
        if (StartsWithNoCase(own, CheckEntryPrefix(kind))) syntax.kind = kind;
    const std::size_t prefixLength = std::string(CheckEntryPrefix(syntax.kind)).size();
    syntax.target = own.substr(prefixLength);
    const bool versioned = numberPart.size() >= 2 && numberPart[0] == '>' && numberPart[1] == '=';

    if (syntax.kind == CheckEntryKind::DiskSpace) {
        if (syntax.target.empty()) return syntax;
        syntax.givesCheck = true;
        syntax.text = syntax.target;
        if (!numberPart.empty()) syntax.number = ReadNumber(numberPart.c_str());
        return syntax;
    }
    syntax.givesCheck = true;
    if (syntax.kind == CheckEntryKind::Path && !versioned) {
        syntax.text = own;
        if (!numberPart.empty()) syntax.number = ReadNumber(numberPart.c_str());
        return syntax;
    }

    // A detection entry or a versioned path: the log shows it as written.
    if (syntax.kind == CheckEntryKind::Path) syntax.kind = CheckEntryKind::FileVersion;
    syntax.text = numberPart.empty() ? own : entry;
    const std::size_t numberAt = semicolon + 1;
    if (versioned) {
        std::size_t at = 0;
        syntax.fault = ParseMinimumVersion(numberPart.substr(2), syntax.minimum, at);
        syntax.faultAt = numberAt + 2 + at;
        syntax.hasMinimum = syntax.fault.empty();
    } else if (!numberPart.empty()) {
        syntax.fault = std::string(kLogReasonNumberAfter) + CheckEntryPrefix(syntax.kind) +
                       kLogReasonNumberAfterEnd;
        syntax.faultAt = numberAt;
    }
    if (syntax.fault.empty() && syntax.target.empty()) {
        syntax.fault = syntax.kind == CheckEntryKind::MsiProduct ? kLogReasonNoProductCode
                                                                 : kLogReasonNoRegistryPath;
        syntax.faultAt = prefixLength;
    }
    if (syntax.fault.empty()) syntax.faultAt = 0;
    return syntax;
}

std::string ParseRegistryTarget(const std::string& text, RegistryTarget& target, std::size_t& at) {
    static const char* const kShort[kRegistryRootCount] = {"HKCR", "HKCU", "HKLM", "HKU"};
    static const char* const kLong[kRegistryRootCount] = {
        "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS"};
    target = RegistryTarget();
    at = 0;
    const std::size_t rootEnd = text.find('\\');
    const std::string root = text.substr(0, rootEnd);
    target.root = -1;
    for (int i = 0; i < kRegistryRootCount; ++i)
        if (EqualsNoCase(root, kShort[i]) || EqualsNoCase(root, kLong[i])) target.root = i;
    if (target.root < 0)
        return kLogReasonQuote + root + kLogReasonNoRegistryRoot;
    if (rootEnd == std::string::npos || rootEnd + 1 == text.size()) {
        at = text.size();
        return kLogReasonNoKeyAfterRoot;
    }
    std::string rest = text.substr(rootEnd + 1);
    if (rest.back() == '\\') {
        target.keyOnly = true;
        target.key = rest.substr(0, rest.size() - 1);
    } else {
        const std::size_t last = rest.rfind('\\');
        if (last == std::string::npos) {
            at = rootEnd + 1;
            return kLogReasonNoKeyBeforeValue + rest + kLogReasonNoKeyBeforeValueEnd;
        }
        target.key = rest.substr(0, last);
        target.valueName = rest.substr(last + 1);
    }
    const std::size_t empty = (target.key + "\\").find("\\\\");
    if (target.key.empty() || target.key[0] == '\\' || empty != std::string::npos) {
        at = rootEnd + 1 + (target.key.empty() || target.key[0] == '\\' ? 0 : empty + 1);
        return kLogReasonEmptyName;
    }
    return "";
}

std::string ParseProductCode(std::string& text, std::size_t& at) {
    static const char kShape[] = "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
    const std::size_t length = sizeof(kShape) - 1;
    at = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const bool fits = i < text.size() &&
                          (kShape[i] == 'X' ? IsHex(text[i]) : text[i] == kShape[i]);
        if (!fits) {
            at = i;
            return kLogReasonProductCodeForm;
        }
    }
    if (text.size() != length) {
        at = length;
        return kLogReasonAfterProductCode;
    }
    UpperAscii(text);
    return "";
}

std::string ExpandedTargetFault(const CheckEntrySyntax& syntax, const std::string& target,
                                std::size_t& at) {
    at = 0;
    if (syntax.kind == CheckEntryKind::MsiProduct) {
        std::string code = target;
        return ParseProductCode(code, at);
    }
    if (syntax.kind != CheckEntryKind::Registry && syntax.kind != CheckEntryKind::Registry64)
        return "";
    RegistryTarget where;
    std::string fault = ParseRegistryTarget(target, where, at);
    if (fault.empty() && where.keyOnly && syntax.hasMinimum) {
        at = target.size() - 1;
        fault = kLogReasonKeyHasNoVersion;
    }
    return fault;
}
