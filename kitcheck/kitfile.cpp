#include "kitcheck/kitfile.h"

const char* KitFileStatusText(KitFileStatus status) {
    switch (status) {
    case KitFileStatus::Read:
        return "read";
    case KitFileStatus::Missing:
        return "missing";
    case KitFileStatus::NotAFile:
        return "not a regular file";
    case KitFileStatus::Unreadable:
        return "cannot be read";
    case KitFileStatus::TooLarge:
        return "too large";
    case KitFileStatus::Link:
        return "a symbolic link";
    case KitFileStatus::HardLinked:
        return "a file with more than one hard link";
    }
    return "cannot be read";
}
