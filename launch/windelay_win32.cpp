// WinDelay on Windows: Sleep blocks the thread without spinning.
#include "launch/windelay.h"

#include "host/windows_include.h"

WinDelay::WinDelay(unsigned long milliseconds) {
    if (milliseconds) Wait(milliseconds);
}

int WinDelay::Wait(unsigned long milliseconds) {
    if (milliseconds) Sleep(milliseconds);
    milliseconds_ = milliseconds;
    return 1;
}
