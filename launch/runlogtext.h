// The texts of the run log's lines: every fixed text that SETUP.EXE writes to its run log stands
// here and nowhere else, so that the lines are changed in one place. A line with values is
// written as its fixed texts with the values between them, in the order the names say
// (kLogCheckPath, the index, kLogCheckPathFound, the path, ...).
//
// A text ends in '\n' where the code writes the line end in the same insertion, unflushed;
// lines without one are ended by Endl where they are written (launch/runlog.h says which).
// launch/runlogcatalogue.h lists every line as these texts and its values, the form that the
// tests and the guide's table of lines are held against.
//
// Each text is a pointer to a literal rather than a named array: the compiler aligns a named
// array of 32 bytes or more to 32 bytes in the image, which would cost SETUP.EXE padding that a
// literal does not.
#ifndef LAUNCH_RUNLOGTEXT_H
#define LAUNCH_RUNLOGTEXT_H

// The banner's first and last lines, as macros so that the banner's head and its end are each
// still one literal.
#define LAUNCH_LOG_BANNER_RULE "**********************"
#define LAUNCH_LOG_BANNER_TITLE "Win32 Launch Utility"
#define LAUNCH_LOG_BANNER_COPYRIGHT "Copyright (c) 2007 Orvanex Software. All rights reserved."
constexpr const char* kLogBannerHead = "\n" LAUNCH_LOG_BANNER_RULE "\n" LAUNCH_LOG_BANNER_TITLE "\n";
constexpr const char* kLogBannerVersion = "Version : Aug 21 2007 (";
constexpr const char* kLogBannerRunDate = "). Run date : ";
// The copyright line ends the run date's line and is followed by an empty one.
constexpr const char* kLogBannerCopyright = "\n" LAUNCH_LOG_BANNER_COPYRIGHT "\n";

// Before the banner, in the temporary folder.
constexpr const char* kLogTempFolderKit = "Run log of the kit in ";
constexpr const char* kLogTempFolderKitEnd = ", which cannot be written";
constexpr const char* kLogKitFolderNoAnsiName = "The kit folder has no name in the ANSI code page";

// The run's frame.
constexpr const char* kLogCommandLine = "Command line : ";
constexpr const char* kLogKitSealBroken = "Kit seal broken: ";
constexpr const char* kLogNothingLaunched = ". Nothing launched";
// The reasons of a broken seal that SETUP.EXE finds in itself, after its file name; those of
// the kit's files are identity/sealcheck.h's SealMismatchText.
constexpr const char* kLogSealCorrupt = " has a corrupt seal";
constexpr const char* kLogSealUnknownVersion = " has a seal of an unknown version";
constexpr const char* kLogSealBoxNotShown = "Message box could not be shown\n";
constexpr const char* kLogSystemLibrary = "System library ";
constexpr const char* kLogSystemLibraryNotLoaded = " could not be loaded";
constexpr const char* kLogAgentNotStarted = "Error creating Agent window. Unable to start Agent!\n";
constexpr const char* kLogMainExit = "Main exit\n";

// The agent window's thread and procedure.
constexpr const char* kLogAgentMessageFormat = "Message 0x%x received in main window";  // wsprintfA
constexpr const char* kLogAgentLoopStarted = "Starting main window message loop...\n";
constexpr const char* kLogAgentLoopMessage = "Main message loop : ";
constexpr const char* kLogRebootRequest = "** Reboot request received **";
constexpr const char* kLogEndSession = "EndSession message received";
constexpr const char* kLogEndSessionCancel = "EndSession Cancel message received";
constexpr const char* kLogWmClose = "WM_CLOSE message received";
constexpr const char* kLogWmDestroy = "WM_DESTROY message received";
constexpr const char* kLogUnregisteringClass = "Unregistering class\n";
constexpr const char* kLogAgentThreadReturning = "CreateMyWindow returning\n";

// The launch script.
constexpr const char* kLogOperatingSystem = "Operating system : ";
constexpr const char* kLogCheckingForCommand = ". Checking for target command\n";
constexpr const char* kLogLimitedAdministrator = "Limited administrator token. Checking ";
constexpr const char* kLogRestartingElevated = "Restarting with administrator rights";
constexpr const char* kLogElevatedRunEnded = "Elevated run ended, exit code : ";
constexpr const char* kLogElevationDeclined = "Elevation declined";
constexpr const char* kLogElevationFailed = "Elevation failed (error ";
constexpr const char* kLogElevationFailedEnd = ")";
constexpr const char* kLogGoingOnAs = ". Going on as ";  // then the Non-Privileged section's name
constexpr const char* kLogNoCommand = "No command or message specified for ";
constexpr const char* kLogNoCommandEnd = ". Nothing to do\n";
constexpr const char* kLogCommand = "Command : ";
constexpr const char* kLogMessageTitle = "Message Title : <";
constexpr const char* kLogMessageText = "Message Text : <";
constexpr const char* kLogMessageEnd = ">\n";
constexpr const char* kLogPackageInstalled = "Package is already installed. Nothing to do\n";
constexpr const char* kLogInsufficientSpace = "Insufficient disk space to proceed with installation\n";
constexpr const char* kLogBoxNotShownQuiet = "Message box not shown (/Q) : ";
constexpr const char* kLogBoxNotShownSeparator = " : ";
constexpr const char* kLogBoxNoDesktop =
    "Message box could not be shown (no visible desktop). Nothing launched";
constexpr const char* kLogBoxFailed = "Message box could not be shown. Nothing launched\n";

// The check loops: "Check path [i] found : <path> (<n>). Package already installed", ...
constexpr const char* kLogCheckPath = "Check path [";
constexpr const char* kLogCheckPathFound = "] found : ";
constexpr const char* kLogCheckPathFailed = "] failed test : ";
constexpr const char* kLogCheckNumber = " (";
constexpr const char* kLogCheckPathFoundEnd = "). Package already installed\n";
constexpr const char* kLogCheckPathFailedEnd = ")\n";
constexpr const char* kLogCheckMalformed = "] malformed : ";
// Why an entry is malformed, after kLogCheckMalformed (kitcheck's findings quote them too).
constexpr const char* kLogReasonNoVersion = "no version after >=";
constexpr const char* kLogReasonVersionParts = "a version has at most four parts";
constexpr const char* kLogReasonVersionPart = "version part ";
constexpr const char* kLogReasonVersionPartAbove = " is above 65535";
constexpr const char* kLogReasonVersionForm =
    "a version is written as 1 to 4 numbers separated by dots (1.2.3.4)";
constexpr const char* kLogReasonNumberAfter = "a number after ";
constexpr const char* kLogReasonNumberAfterEnd = " is not read: write ;>=V for a minimum version";
constexpr const char* kLogReasonNoProductCode = "no product code after \\MSI:";
constexpr const char* kLogReasonNoRegistryPath = "no registry path after the prefix";
constexpr const char* kLogReasonQuote = "'";
constexpr const char* kLogReasonNoRegistryRoot =
    "' is no registry root: write HKLM, HKCU, HKCR or HKU (or its long name)";
constexpr const char* kLogReasonNoKeyAfterRoot =
    "no key after the root: write ROOT\\Key\\Name for a value or ROOT\\Key\\ for a key";
constexpr const char* kLogReasonNoKeyBeforeValue = "no key before value ";
constexpr const char* kLogReasonNoKeyBeforeValueEnd =
    ": write ROOT\\Key\\Name for a value or ROOT\\Key\\ for a key";
constexpr const char* kLogReasonEmptyName = "an empty name between backslashes";
constexpr const char* kLogReasonProductCodeForm =
    "a product code is written {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} (hexadecimal digits)";
constexpr const char* kLogReasonAfterProductCode = "text after the product code's closing brace";
constexpr const char* kLogReasonKeyHasNoVersion =
    "a key (ending in a backslash) has no value to compare with a version";
// "Check path [i] version on the machine : <as read> (below <V>)", ended by ")\n".
constexpr const char* kLogCheckVersionFound = "] version on the machine : ";
constexpr const char* kLogCheckVersionBelow = " (below ";
constexpr const char* kLogPackageNotInstalled = "Package is not already installed\n";
constexpr const char* kLogDiskSpace = "Disk space check [";
constexpr const char* kLogDiskSpaceOk = "] OK : ";
constexpr const char* kLogDiskSpaceFailed = "] failed : ";
constexpr const char* kLogDiskSpaceSeparator = ", ";
constexpr const char* kLogDiskSpaceUnit = "MB";
constexpr const char* kLogDiskSpaceCompleted = "Disk space check completed successfully\n";

// The launch and its wait.
constexpr const char* kLogLaunching = "Launching command line : ";
constexpr const char* kLogLaunchFailed = "Application launch failed (status = ";
constexpr const char* kLogLaunchFailedEnd = "). Check Kit command line and target executable";
constexpr const char* kLogLaunchNoMemory = "Application launch error - Unable to allocate memory\n";
constexpr const char* kLogLaunchNotExpanded =
    "Application launch error - Unable to expand the command line. Nothing launched";
constexpr const char* kLogLaunchTooLong = "Application launch error - Expanded command line needs ";
constexpr const char* kLogLaunchTooLongLimit = " bytes, more than the limit of ";
constexpr const char* kLogWaiting = "Waiting...";
constexpr const char* kLogCommandExitCode = "Command exit code : ";
constexpr const char* kLogWaitMessage = "Message (code ";
constexpr const char* kLogWaitMessageEnd = ") received in launch wait\n";

#endif
