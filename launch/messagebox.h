// How a run presents a message box: an unattended run (/Q) logs it instead, and a process
// whose window station is not visible (a service's, session 0's) does not show it either, since
// nobody could close it and the run would wait forever.
#ifndef LAUNCH_MESSAGEBOX_H
#define LAUNCH_MESSAGEBOX_H

#include <string>

class RunLog;

enum BoxOutcome {
    kBoxClosed,     // shown, and the user closed it
    kBoxLogged,     // /Q: logged instead, the run goes on as if OK had been pressed
    kBoxNotShown,   // the system could not show it (the caller logs what it means)
    kBoxNoDesktop,  // not shown: no visible desktop (logged here)
};

// With quiet, writes "Message box not shown (/Q) : <title> : <text>" and shows nothing. Else,
// where the window station is not visible (through the platform seam), writes "Message box
// could not be shown (no visible desktop). Nothing launched" and shows nothing. Else shows the
// box: `show` answers 1 once the user has closed it, 0 when it could not be shown.
BoxOutcome PresentMessage(const std::string& text, const std::string& title, int quiet,
                          int (*show)(const std::string& text, const std::string& title),
                          RunLog& log);

// 1 when the run goes on after the box as if OK had been pressed.
inline int BoxLetsRunGoOn(BoxOutcome outcome) {
    return outcome == kBoxClosed || outcome == kBoxLogged;
}

#endif
