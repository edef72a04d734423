/*
 * Maps a refused launch to a non-zero result and formats exit codes for the log.
 */
#include "launch/runresult.h"

#include <cstdio>

unsigned long LaunchFailureResult(unsigned long error) { return error ? error : 1; }

std::string FormatExitCode(unsigned long code) {
    char text[32];
    // Only the low 32 bits are printed, so the longest text fits in 32 bytes.
    const unsigned value = unsigned(code & 0xFFFFFFFFul);
    std::snprintf(text, sizeof(text), "%u (0x%08X)", value, value);
    return text;
}
