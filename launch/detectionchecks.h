// The detection checks: a product that Windows Installer reports installed, a registry key or
// value in either view, and a file whose version resource gives at least a version. Each keeps
// its entry as written for the log and its target (the text after the prefix, before the
// number part) unexpanded; a test expands the target as a path check expands its path and
// reads it only then, so a target that is no product code or registry path is found at test
// time, and the check says why through Fault().
#ifndef LAUNCH_DETECTIONCHECKS_H
#define LAUNCH_DETECTIONCHECKS_H

#include <string>

#include "launch/checkentry.h"
#include "launch/distcheckpath.h"

class DetectionCheck : public DistCheck {
public:
    // The folders must outlive the check.
    DetectionCheck(const CheckEntrySyntax& syntax, CheckFolders& folders);
    int Test() override;
    const std::string* Fault() const override { return fault_.empty() ? nullptr : &fault_; }
    const VersionShortfall* Shortfall() const override {
        return shortfall_.found.empty() ? nullptr : &shortfall_;
    }

    const CheckEntrySyntax& Syntax() const { return syntax_; }

protected:
    // Whether the expanded target is found; sets fault_ when it cannot be read.
    virtual int Find(std::string& target) = 0;
    bool MeetsMinimum(const CheckVersion& found) const;

    CheckEntrySyntax syntax_;
    std::string fault_;  // the syntax's fault, or the last test's
    VersionShortfall shortfall_;  // the last test's; found is empty when there is none

private:
    CheckFolders& folders_;
};

// \MSI:{ProductCode}[;>=V]
class MsiProductCheck : public DetectionCheck {
public:
    using DetectionCheck::DetectionCheck;

private:
    int Find(std::string& target) override;
};

// \REG:ROOT\Key\Name, \REG:ROOT\Key\ and the same with \REG64: [;>=V]
class RegistryCheck : public DetectionCheck {
public:
    using DetectionCheck::DetectionCheck;

private:
    int Find(std::string& target) override;
};

// path;>=V
class FileVersionCheck : public DetectionCheck {
public:
    using DetectionCheck::DetectionCheck;

private:
    int Find(std::string& target) override;
};

// Whether a registry value's data is at least the minimum: a string (REG_SZ, REG_EXPAND_SZ)
// read as a version, a DWORD or QWORD as a number; other types never are. `below`, when given,
// receives data that is a version below the minimum as the log shows it (the string up to its
// first NUL, the number's decimal digits); it is left as it is otherwise.
bool RegistryDataAtLeast(const RegistryData& data, const CheckVersion& minimum,
                         std::string* below = nullptr);

#endif
