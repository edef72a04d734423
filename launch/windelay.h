// A timed pause of the calling thread. Constructing it with a non-zero length pauses at once,
// so a pause in a loop reads as one declaration.
#ifndef LAUNCH_WINDELAY_H
#define LAUNCH_WINDELAY_H

class WinDelay {
public:
    explicit WinDelay(unsigned long milliseconds = 0);

    // Pauses for the given time (no pause for 0), keeps it as the length and returns 1.
    int Wait(unsigned long milliseconds);
    unsigned long Length() const { return milliseconds_; }

private:
    unsigned long milliseconds_ = 0;  // length of the last pause
};

#endif
