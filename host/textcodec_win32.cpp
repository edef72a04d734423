// Code page conversion through the system: to UTF-16, then to UTF-8; host file names from the
// ANSI code page.
#include "host/textcodec.h"

#include <string>

#include "host/windows_include.h"

bool ConvertCodePage(const std::string& bytes, int codePage, std::string& utf8) {
    if (bytes.empty()) {
        utf8.clear();
        return true;
    }
    const int wide = MultiByteToWideChar(UINT(codePage), MB_ERR_INVALID_CHARS, bytes.data(),
                                         int(bytes.size()), nullptr, 0);
    if (wide <= 0) return false;
    std::wstring text(std::size_t(wide), L'\0');
    MultiByteToWideChar(UINT(codePage), MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()),
                        &text[0], wide);
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, nullptr, 0, nullptr,
                                         nullptr);
    if (size <= 0) return false;
    utf8.assign(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wide, &utf8[0], size, nullptr, nullptr);
    return true;
}

// The A functions give file names in the ANSI code page.
std::string HostTextToUtf8(const std::string& text) { return CodePageToUtf8(text, int(GetACP())); }
