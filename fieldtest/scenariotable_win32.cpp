// The scenarios in the report's order: the parts of a run, hardening, the seal, deployment,
// detection and the field's odd machines.
#include "fieldtest/fieldrun_win32.h"

std::vector<Scenario> AllScenarios() {
    std::vector<Scenario> scenarios;
    AddPartsScenarios(scenarios);
    AddHardeningScenarios(scenarios);
    AddSealScenarios(scenarios);
    AddDeploymentScenarios(scenarios);
    AddDetectionScenarios(scenarios);
    AddFieldScenarios(scenarios);
    return scenarios;
}
