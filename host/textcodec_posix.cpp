// Code page conversion through iconv, which knows the Windows code pages as CPnnn; host
// file names as they are, in UTF-8.
#include "host/textcodec.h"

#include <iconv.h>

#include <cerrno>
#include <string>

bool ConvertCodePage(const std::string& bytes, int codePage, std::string& utf8) {
    const std::string name = "CP" + std::to_string(codePage);
    iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    std::string in = bytes;
    char* inAt = &in[0];
    std::size_t inLeft = in.size();
    std::string out(bytes.size() * 4 + 16, '\0');
    char* outAt = &out[0];
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    if (result == std::size_t(-1) || inLeft != 0) return false;
    out.resize(out.size() - outLeft);
    utf8.swap(out);
    return true;
}

// File names on these systems are bytes, in practice UTF-8.
std::string HostTextToUtf8(const std::string& text) { return WellFormedUtf8(text); }
