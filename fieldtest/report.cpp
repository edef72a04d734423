/*
 * Turns a FieldReport into a plain-text summary and a JSON document. WriteTextReport prints a
 * header of machine facts, then one block per scenario through WriteScenarioText, then the totals.
 * WriteJsonReport writes the same data through JsonWriter as nested objects: setup, machine,
 * summary and scenarios. Both writers get their totals by calling CountVerdict on the scenario
 * list, so the totals match the list. Durations appear in tenths of a second in the text and in
 * whole milliseconds in the JSON.
 */
#include "fieldtest/report.h"

#include <cstdio>

#include "host/jsonwriter.h"

namespace {

// The text report's verdict word. A value matching none of the three cases falls through the
// switch and reads "FAIL".
const char* Word(Verdict verdict) {
    switch (verdict) {
    case Verdict::Passed: return "PASS";
    case Verdict::Failed: return "FAIL";
    case Verdict::Skipped: return "SKIP";
    }
    return "FAIL";
}

// One decimal place, so 0.96 becomes "1.0 s" and 12.34 becomes "12.3 s".
std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}


}  // namespace

// A linear scan of every scenario, done again for each verdict asked. An empty list gives 0.
std::size_t CountVerdict(const FieldReport& report, Verdict verdict) {
    std::size_t count = 0;
    for (const ScenarioResult& result : report.scenarios)
        if (result.outcome.verdict == verdict) ++count;
    return count;
}

void WriteScenarioText(std::ostream& out, const ScenarioResult& result) {
    const Outcome& outcome = result.outcome;
    out << Word(outcome.verdict) << ' ' << result.name << " (" << Seconds(result.seconds) << ")\n";
    // Empty reasons and notes are left out. Each excerpt line is still printed, indented by the
    // same five spaces.
    if (!outcome.reason.empty()) out << "     " << outcome.reason << '\n';
    if (!outcome.note.empty()) out << "     note: " << outcome.note << '\n';
    for (const std::string& line : outcome.excerpt) out << "     " << line << '\n';
}

void WriteTextReport(std::ostream& out, const FieldReport& report) {
    const MachineFacts& m = report.machine;
    out << "Field test " << report.version << " of " << report.setup << " (" << report.setupState
        << ")\n";
    out << "Windows      : " << m.windows << ", version " << m.version << " build " << m.build
        << ", edition " << m.edition << ", " << m.architecture
        << (m.wine.empty() ? "" : ", under Wine " + m.wine) << '\n';
    out << "Account      : " << m.user << ", elevation " << m.elevation << ", UAC "
        << (m.uac ? "on" : "off") << '\n';
    out << "Language     : ANSI code page " << m.ansiCodePage << ", user language " << m.language
        << '\n';
    out << '\n';
    for (const ScenarioResult& result : report.scenarios) WriteScenarioText(out, result);
    // The three counts are taken separately, so a verdict outside Passed, Failed and Skipped is in
    // none of them.
    out << '\n'
        << CountVerdict(report, Verdict::Passed) << " passed, " << CountVerdict(report, Verdict::Failed)
        << " failed, " << CountVerdict(report, Verdict::Skipped) << " skipped in "
        << Seconds(report.seconds) << '\n';
    // Printed only when keptFolder is not empty.
    if (!report.keptFolder.empty()) out << "Kit folders kept in " << report.keptFolder << '\n';
}

void WriteJsonReport(std::ostream& out, const FieldReport& report) {
    const MachineFacts& m = report.machine;
    JsonWriter json(out);
    json.BeginObject();
    json.Member("fieldtest", report.version);
    json.Key("setup").BeginObject();
    json.Member("path", report.setup).Member("state", report.setupState);
    json.EndObject();
    json.Key("machine").BeginObject();
    json.Member("windows", m.windows).Member("version", m.version);
    json.Key("build").Number(static_cast<long long>(m.build));
    json.Member("edition", m.edition).Member("architecture", m.architecture);
    json.Key("windows_64_bit").Bool(m.windows64);
    json.Key("wine");
    // Off Wine this writes null, not an empty string.
    if (m.wine.empty()) json.Null(); else json.String(m.wine);
    json.Key("uac").Bool(m.uac);
    json.Member("elevation", m.elevation).Member("user", m.user);
    json.Key("ansi_code_page").Number(m.ansiCodePage);
    json.Member("user_language", m.language);
    json.Key("default_dll_directories").Bool(m.defaultDllDirectories);
    json.EndObject();
    json.Key("summary").BeginObject();
    json.Key("passed").Number(static_cast<long long>(CountVerdict(report, Verdict::Passed)));
    json.Key("failed").Number(static_cast<long long>(CountVerdict(report, Verdict::Failed)));
    json.Key("skipped").Number(static_cast<long long>(CountVerdict(report, Verdict::Skipped)));
    // The cast truncates, so 1.2345 s becomes 1234.
    json.Key("milliseconds").Number(static_cast<long long>(report.seconds * 1000));
    json.EndObject();
    json.Key("scenarios").BeginArray();
    for (const ScenarioResult& result : report.scenarios) {
        json.BeginObject();
        json.Member("name", result.name).Member("promise", result.promise);
        // Names the verdict through VerdictName, not through the text report's Word.
        json.Member("result", VerdictName(result.outcome.verdict));
        // Reason and note are written even when they are empty, unlike in the text report.
        json.Member("reason", result.outcome.reason).Member("note", result.outcome.note);
        json.Key("excerpt").BeginArray();
        for (const std::string& line : result.outcome.excerpt) json.String(line);
        json.EndArray();
        json.Key("milliseconds").Number(static_cast<long long>(result.seconds * 1000));
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
}
