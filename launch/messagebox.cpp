#include "launch/messagebox.h"

#include "host/platform.h"
#include "launch/runlog.h"
#include "launch/runlogtext.h"

BoxOutcome PresentMessage(const std::string& text, const std::string& title, int quiet,
                          int (*show)(const std::string& text, const std::string& title),
                          RunLog& log) {
    if (quiet) {
        log << kLogBoxNotShownQuiet << title << kLogBoxNotShownSeparator << text << Endl;
        return kBoxLogged;
    }
    if (!ThePlatform().windowStationVisible()) {
        log << kLogBoxNoDesktop << Endl;
        return kBoxNoDesktop;
    }
    return show(text, title) ? kBoxClosed : kBoxNotShown;
}
