// Expansion of environment references (%NAME%) through the platform seam, never handing back a
// cut text: the check paths and the launched command both rely on that.
#ifndef HOST_ENVIRONMENT_H
#define HOST_ENVIRONMENT_H

#include <string>

// Expands the references of text into at most `room` bytes, the terminating NUL included.
// 1 with the whole expansion in out. 0 when the system cannot expand the text or the result
// does not fit; needed then holds the size the system asked for (with the NUL), or 0.
int ExpandEnvironmentText(const char* text, unsigned room, std::string& out, unsigned& needed);

// Replaces every %NAME% reference whose name the lookup knows (it answers null for the others)
// by its value, the way ExpandEnvironmentStringsA reads references: an unknown one stays as
// written, and its closing '%' may open the next one. For the answers that do not come from
// the system: the native build's stand-in and kitcheck's given environment.
std::string ExpandReferences(const char* text, const char* (*lookup)(const std::string& name));

#endif
