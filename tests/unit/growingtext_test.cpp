// A text read with the size protocol of MsiGetProductInfoA (an MSI product's VersionString):
// the buffer grows to what the call asks for, so a long text is read whole, never cut.
#include "host/growingtext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

const unsigned kErrorUnknownProperty = 1608;  // ERROR_UNKNOWN_PROPERTY

// MsiGetProductInfoA's answers for a value that may change between two calls: `texts` holds
// what each call finds (the last one stays). In, the buffer's size with the NUL; out, the
// text's length without it. A text that does not fit is cut into the buffer, as some versions
// of Windows Installer do, and ERROR_MORE_DATA is answered with the length.
struct FakeProductInfo {
    std::vector<std::string> texts;
    unsigned error = 0;
    std::vector<unsigned long> offered;  // the size of every call's buffer

    unsigned operator()(char* buffer, unsigned long* size) {
        offered.push_back(*size);
        if (error) return error;
        const std::string& text = texts[offered.size() <= texts.size() ? offered.size() - 1
                                                                       : texts.size() - 1];
        const unsigned long room = *size;
        *size = text.size();
        if (text.size() >= room) {
            if (room) {
                std::memcpy(buffer, text.data(), room - 1);
                buffer[room - 1] = '\0';
            }
            return kErrorMoreData;
        }
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        return 0;
    }
};

TEST(ReadGrowingText, LongTextsAreReadWhole) {
    struct Case {
        const char* name;
        std::vector<std::string> texts;
        bool read;
        std::string expected;
        std::size_t calls;
    } cases[] = {
        {"a short version", {"1.2.3.4"}, true, "1.2.3.4", 1},
        {"an empty one", {""}, true, "", 1},
        {"63 characters, with the NUL 64", {std::string(63, '7')}, true, std::string(63, '7'), 1},
        {"64 characters", {std::string(64, '8')}, true, std::string(64, '8'), 2},
        {"a long one", {"10.0." + std::string(300, '9')}, true, "10.0." + std::string(300, '9'), 2},
        {"longer at the second call", {std::string(100, 'a'), std::string(200, 'b')}, true,
         std::string(200, 'b'), 3},
        {"longer at every call", {std::string(100, 'a'), std::string(200, 'b'),
                                  std::string(300, 'c')}, false, "", 3},
    };
    for (const Case& c : cases) {
        FakeProductInfo info;
        info.texts = c.texts;
        std::string text = "unchanged";
        EXPECT_EQ(ReadGrowingText(std::ref(info), text), c.read) << c.name;
        EXPECT_EQ(text, c.read ? c.expected : "unchanged") << c.name;
        EXPECT_EQ(info.offered.size(), c.calls) << c.name;
    }
}

TEST(ReadGrowingText, AFailureReadsNothing) {
    FakeProductInfo info;
    info.texts = {"1.0"};
    info.error = kErrorUnknownProperty;
    std::string text = "unchanged";
    EXPECT_FALSE(ReadGrowingText(std::ref(info), text));
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(info.offered.size(), 1u);
}

}  // namespace
