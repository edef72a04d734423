// The run of a check: options, kit, steps, report, exit status.
#include "kitcheck/kitcheck.h"

#include "kitcheck/explain.h"
#include "kitcheck/findings.h"
#include "kitcheck/kitmodel.h"
#include "kitcheck/kitoptions.h"
#include "kitcheck/kitsealing.h"
#include "kitcheck/report.h"
#include "kitcheck/rules.h"

namespace {

// What the steps build.
struct KitCheck {
    KitExplanation explanation;
    FindingList findings;
    KitSealing sealing;   // with --seal
    KitSealReport seal;
};

// Whether the findings fail the check: an error, or with --strict a warning.
bool Fails(const FindingList& findings, const KitOptions& options) {
    return findings.Count(Severity::Error) ||
           (options.strict && findings.Count(Severity::Warning));
}

typedef void (*KitStep)(const Kit& kit, KitCheck& check);

void ExplainStep(const Kit& kit, KitCheck& check) { check.explanation = ExplainKit(kit); }

void LintStep(const Kit& kit, KitCheck& check) {
    check.findings = LintKit(kit, check.explanation);
    LintSealLeftovers(kit, check.findings);
    check.findings.Sort();
}

// With --seal, and only when the check so far passes: the utility's seal block filled.
void SealStep(const Kit& kit, KitCheck& check) {
    if (!kit.options.seal) return;
    if (Fails(check.findings, kit.options)) {
        check.sealing.problem = check.findings.Count(Severity::Error)
                                    ? "the kit has errors"
                                    : "the kit has warnings, and --strict was given";
        return;
    }
    check.sealing = SealKit(kit);
}

// The utility's seal as it now stands, and whether it matches the kit.
void SealReportStep(const Kit& kit, KitCheck& check) {
    check.seal = ExamineKitSeal(kit);
    check.seal.sealedNow = check.sealing.sealed;
    LintKitSeal(kit, check.seal, check.findings);
    check.findings.Sort();
}

const KitStep kKitSteps[] = {ExplainStep, LintStep, SealStep, SealReportStep};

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
    if (options.version) {
        out << "kitcheck " << kKitcheckVersion << '\n';
        return kKitClean;
    }
    Kit kit;
    if (!LoadKit(options, kit, error)) {
        err << "kitcheck: " << error << '\n';
        return kKitUnusable;
    }

    KitCheck check;
    for (KitStep step : kKitSteps) step(kit, check);

    const KitReport report{kit, check.explanation, check.findings, check.seal};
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

    if (options.seal && !check.sealing.sealed) {
        err << "kitcheck: " << kit.utility << " not sealed: " << check.sealing.problem << '\n';
        return kKitFaulty;
    }
    return Fails(check.findings, options) ? kKitFaulty : kKitClean;
}
