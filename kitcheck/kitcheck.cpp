// The run of a check: options, kit, steps, report, exit status.
#include "kitcheck/kitcheck.h"

#include "kitcheck/explain.h"
#include "kitcheck/findings.h"
#include "kitcheck/kitmodel.h"
#include "kitcheck/kitoptions.h"
#include "kitcheck/report.h"
#include "kitcheck/rules.h"

namespace {

// What the steps build.
struct KitCheck {
    KitExplanation explanation;
    FindingList findings;
};

typedef void (*KitStep)(const Kit& kit, KitCheck& check);

void ExplainStep(const Kit& kit, KitCheck& check) { check.explanation = ExplainKit(kit); }

void LintStep(const Kit& kit, KitCheck& check) {
    check.findings = LintKit(kit, check.explanation);
}

const KitStep kKitSteps[] = {ExplainStep, LintStep};

}  // namespace

int RunKitcheck(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                bool colour) {
    KitOptions options;
    std::string error;
    if (!ParseKitOptions(arguments, options, error)) {
        err << "kitcheck: " << error << "\n\n" << KitUsage();
        return kKitUnusable;
    }
    if (options.help) {
        out << KitUsage();
        return kKitClean;
    }
    Kit kit;
    if (!LoadKit(options, kit, error)) {
        err << "kitcheck: " << error << '\n';
        return kKitUnusable;
    }

    KitCheck check;
    for (KitStep step : kKitSteps) step(kit, check);

    const KitReport report{kit, check.explanation, check.findings};
    switch (options.format) {
    case ReportFormat::Text:
        WriteTextReport(report, out, colour);
        break;
    case ReportFormat::Json:
        WriteJsonReport(report, out);
        break;
    case ReportFormat::Sarif:
        WriteSarifReport(report, out);
        break;
    }
    out.flush();

    if (check.findings.Count(Severity::Error)) return kKitFaulty;
    if (options.strict && check.findings.Count(Severity::Warning)) return kKitFaulty;
    return kKitClean;
}
