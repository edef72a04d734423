#include "launch/messagebox.h"

#include "host/platform.h"
#include "launch/runlog.h"

BoxOutcome PresentMessage(const std::string& text, const std::string& title, int quiet,
                          int (*show)(const std::string& text, const std::string& title),
                          RunLog& log) {
    if (quiet) {
        log << "Message box not shown (/Q) : " << title << " : " << text << Endl;
        return kBoxLogged;
    }
    if (!ThePlatform().windowStationVisible()) {
        log << "Message box could not be shown (no visible desktop). Nothing launched" << Endl;
        return kBoxNoDesktop;
    }
    return show(text, title) ? kBoxClosed : kBoxNotShown;
}
