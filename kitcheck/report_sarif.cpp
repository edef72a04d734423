// The SARIF 2.1.0 report: the rule table as the driver's rules, one result per finding with
// its file as a file URI and its line and column as the region (none for a whole file); the
// utility's seal as the run's "seal" property.
#include <cstdio>

#include "host/jsonwriter.h"
#include "kitcheck/kitfile.h"
#include "kitcheck/kitoptions.h"
#include "kitcheck/report.h"

namespace {

// file:///abs/path, with the bytes that a URI may not hold percent-encoded and Windows
// backslashes turned into slashes.
std::string FileUri(const std::string& path) {
    std::string absolute = AbsoluteKitPath(path);
    std::string uri = "file://";
    if (absolute.empty() || (absolute[0] != '/' && absolute[0] != '\\')) uri += '/';
    for (char c : absolute) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            uri += '/';
        } else if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                   (byte >= '0' && byte <= '9') || std::string("-._~/:").find(c) != std::string::npos) {
            uri += c;
        } else {
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", unsigned(byte));
            uri += escape;
        }
    }
    return uri;
}

}  // namespace

void WriteSarifReport(const KitReport& report, std::ostream& out) {
    JsonWriter json(out);
    json.BeginObject();
    json.Member("$schema", "https://json.schemastore.org/sarif-2.1.0.json");
    json.Member("version", "2.1.0");
    json.Key("runs").BeginArray().BeginObject();

    json.Key("tool").BeginObject().Key("driver").BeginObject();
    json.Member("name", "kitcheck");
    json.Member("version", kKitcheckVersion);  // the tool's, as --version prints it
    json.Key("rules").BeginArray();
    for (std::size_t i = 0; i < kFindingRuleCount; ++i) {
        const FindingRule& rule = kFindingRules[i];
        json.BeginObject();
        json.Member("id", rule.code);
        json.Member("name", rule.name);
        json.Key("shortDescription").BeginObject().Member("text", rule.summary).EndObject();
        json.Key("defaultConfiguration").BeginObject();
        json.Member("level", SeverityText(rule.severity));
        json.EndObject();
        json.EndObject();
    }
    json.EndArray();
    json.EndObject().EndObject();

    json.Key("results").BeginArray();
    for (const Finding& finding : report.findings.All()) {
        json.BeginObject();
        json.Member("ruleId", CodeText(finding.code));
        // A code's enumerator is its row of the rule table, listed above as the driver's rules.
        json.Key("ruleIndex").Number(static_cast<long long>(finding.code));
        json.Member("level", SeverityText(finding.severity));
        json.Key("message").BeginObject();
        json.Member("text", FindingText(report, finding, finding.message));
        json.EndObject();
        json.Key("locations").BeginArray().BeginObject();
        json.Key("physicalLocation").BeginObject();
        json.Key("artifactLocation").BeginObject().Member("uri", FileUri(finding.file)).EndObject();
        if (finding.line) {
            json.Key("region").BeginObject();
            json.Key("startLine").Number(finding.line);
            json.Key("startColumn").Number(finding.column);
            json.EndObject();
        }
        json.EndObject();
        json.EndObject().EndArray();
        // An ignored finding is suppressed: in the source by a comment, outside it by --ignore.
        if (finding.ignored != IgnoredBy::Nothing) {
            json.Key("suppressions").BeginArray().BeginObject();
            json.Member("kind", finding.ignored == IgnoredBy::Comment ? "inSource" : "external");
            json.Member("justification", finding.ignored == IgnoredBy::Comment
                                             ? "a \"; kitcheck: ignore\" comment of the INI file"
                                             : "kitcheck --ignore");
            json.EndObject().EndArray();
        }
        json.Key("properties").BeginObject();
        json.Member("hint", FindingText(report, finding, finding.hint));
        json.EndObject();
        json.EndObject();
    }
    json.EndArray();

    // Whether the utility is sealed is no finding unless the seal is broken: the run says it.
    json.Key("properties").BeginObject().Key("seal");
    WriteSealObject(json, report);
    json.EndObject();

    json.EndObject().EndArray();
    json.EndObject();
}
