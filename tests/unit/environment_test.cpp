// Environment references read the way ExpandEnvironmentStringsA reads them.
#include "host/environment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char* Known(const std::string& name) {
    if (name == "A") return "alpha";
    if (name == "EMPTY") return "";
    if (name == "P") return "%A%";  // a value is not expanded again
    return nullptr;
}

TEST(ExpandReferences, KnownUnknownAndUnclosedReferences) {
    struct Case {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"%A%\\x", "alpha\\x"},     {"x%A%%A%y", "xalphaalphay"}, {"%B%", "%B%"},
        {"%B%A%", "%Balpha"},       // the closing '%' of an unknown name opens the next
        {"%B%A%%", "%Balpha%"},     {"%%A%", "%alpha"},           {"%A", "%A"},
        {"100%", "100%"},           {"%EMPTY%!", "!"},            {"%P%", "%A%"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandReferences(c.text, Known), c.expanded) << c.text;
}

}  // namespace
