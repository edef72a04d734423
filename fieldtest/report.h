// The field test's report: the machine it ran on and each scenario's verdict, as text (the
// console and fieldtest-report.txt) and as JSON (fieldtest-report.json, for a bug report).
#ifndef FIELDTEST_REPORT_H
#define FIELDTEST_REPORT_H

#include <ostream>
#include <string>
#include <vector>

#include "fieldtest/outcome.h"

// The machine as the report describes it.
struct MachineFacts {
    std::string windows;        // the product name: "Windows Server 2022 Datacenter"
    std::string version;        // "10.0"
    unsigned long build = 0;    // 20348
    std::string edition;        // "ServerDatacenter"
    std::string architecture;   // the machine's: "x64", "x86", "ARM64"
    bool windows64 = false;     // a 64-bit Windows (the field test runs as a 32-bit program)
    std::string wine;           // Wine's version under Wine, empty on Windows
    bool uac = false;           // UAC is on (EnableLUA)
    bool splitToken = false;    // the token is one of an administrator's two (elevation full
                                // or limited): there is a limited token to be had
    std::string elevation;      // the token's elevation type: "default", "full", "limited"
    std::string user;           // "administrator", "standard user", "SYSTEM"
    bool administrator = false; // the token may use the Administrators group (elevated or UAC off)
    bool adminUnderUac = false; // an administrator whose token is the limited one
    bool system = false;        // the account is SYSTEM
    unsigned ansiCodePage = 0;  // 1252
    std::string language;       // the user's default language: "0x0409"
    bool defaultDllDirectories = false;  // SetDefaultDllDirectories exists
};

struct ScenarioResult {
    std::string name;     // "seal/held-ini"
    std::string promise;  // what README promises, in a line
    Outcome outcome;
    double seconds = 0;
};

struct FieldReport {
    std::string version;     // the field test's version (the package's)
    std::string setup;       // the SETUP.EXE tested
    std::string setupState;  // "unsealed as built", "signed"...
    MachineFacts machine;
    std::vector<ScenarioResult> scenarios;
    double seconds = 0;
    std::string keptFolder;  // with --keep: where the kit folders stay
};

// "PASS seal/held-ini (1.2 s)" and, below it, the reason, note and excerpt, each indented.
void WriteScenarioText(std::ostream& out, const ScenarioResult& result);
void WriteTextReport(std::ostream& out, const FieldReport& report);
void WriteJsonReport(std::ostream& out, const FieldReport& report);

// How many scenarios had this verdict.
std::size_t CountVerdict(const FieldReport& report, Verdict verdict);

#endif
