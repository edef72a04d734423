/*
 * Converts text between UTF-8, UTF-16 and the ANSI code page using the Win32 conversion calls.
 * Each conversion first calls with no buffer to learn the length, then calls again to fill a
 * string of that size. AnsiPath builds on ToAnsi and falls back to the 8.3 name. ErrorText turns a
 * system error code into one line.
 */
#include "fieldtest/widetext_win32.h"

#include <cstdio>

std::wstring Wide(const std::string& utf8) {
    // Empty input returns at once, because a zero-length source makes the conversion call fail and
    // return 0.
    if (utf8.empty()) return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), &wide[0], length);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return std::string();
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string utf8(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), &utf8[0], length, nullptr, nullptr);
    return utf8;
}

std::string Utf8(const wchar_t* wide) { return Utf8(std::wstring(wide ? wide : L"")); }

bool ToAnsi(const std::string& utf8, std::string& ansi) {
    const std::wstring wide = Wide(utf8);
    ansi.clear();
    if (wide.empty()) return true;
    BOOL usedDefault = FALSE;
    // WC_NO_BEST_FIT_CHARS together with usedDefault turns any character without an exact form in
    // the code page into a failure, instead of letting it become a look-alike or the default
    // character.
    const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()),
                                           nullptr, 0, nullptr, &usedDefault);
    if (length <= 0 || usedDefault) return false;
    ansi.assign(length, '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), int(wide.size()), &ansi[0],
                        length, nullptr, &usedDefault);
    return !usedDefault;
}

std::string AnsiToUtf8(const std::string& ansi) {
    if (ansi.empty()) return std::string();
    const int length = MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), nullptr, 0);
    std::wstring wide(length, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), &wide[0], length);
    return Utf8(wide);
}

std::string AnsiPath(const std::string& utf8Path) {
    std::string ansi;
    if (ToAnsi(utf8Path, ansi)) return ansi;
    wchar_t shortPath[MAX_PATH];
    const DWORD length = GetShortPathNameW(Wide(utf8Path).c_str(), shortPath, MAX_PATH);
    // A result of MAX_PATH or more means the buffer was too small, and zero means the call failed.
    // The call fails, for example, when the path does not exist.
    if (!length || length >= MAX_PATH) return std::string();
    return ToAnsi(Utf8(shortPath), ansi) ? ansi : std::string();
}

std::string ErrorText(DWORD error) {
    wchar_t* message = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    std::string text = message ? Utf8(message) : std::string();
    if (message) LocalFree(message);
    // System messages end in CR LF, and trimming them keeps the text on one line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    char number[16];
    std::snprintf(number, sizeof number, "%lu", static_cast<unsigned long>(error));
    return text.empty() ? std::string(number) : std::string(number) + " (" + text + ")";
}
