#include "launch/messagebox.h"

#include "host/platform.h"
#include "host/text.h"
#include "launch/runlog.h"
#include "launch/runlogtext.h"

BoxOutcome PresentMessage(const std::string& text, const std::string& title, int quiet,
                          int (*show)(const std::string& text, const std::string& title),
                          RunLog& log) {
    if (quiet) {
        // The texts as one line each: the kit's or a built-in text of several lines.
        log << kLogBoxNotShownQuiet << OneLine(title) << kLogBoxNotShownSeparator << OneLine(text)
            << Endl;
        return kBoxLogged;
    }
    if (!ThePlatform().windowStationVisible()) {
        log << kLogBoxNoDesktop << Endl;
        return kBoxNoDesktop;
    }
    return show(text, title) ? kBoxClosed : kBoxNotShown;
}
