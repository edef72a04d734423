// A comparison of two lists for the tests that hold one table against another (lines, keys,
// README rows): on a difference it names the first index at which they differ and both values
// there, where GoogleTest's own message prints only the first 32 elements of each list. Works
// for any two ranges whose elements compare with == and print through GoogleTest (vectors,
// maps, sets, pairs).
//   EXPECT_SAME_LIST(expected, actual);
#ifndef TESTS_UNIT_SAMELIST_H
#define TESTS_UNIT_SAMELIST_H

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>

template <class Expected, class Actual>
::testing::AssertionResult SameListFormat(const char* expectedText, const char* actualText,
                                          const Expected& expected, const Actual& actual) {
    auto e = std::begin(expected);
    auto a = std::begin(actual);
    std::size_t index = 0;
    for (; e != std::end(expected) && a != std::end(actual); ++e, ++a, ++index)
        if (!(*e == *a))
            return ::testing::AssertionFailure()
                   << expectedText << " and " << actualText << " first differ at index "
                   << index << ":\n  " << expectedText << "[" << index
                   << "] = " << ::testing::PrintToString(*e) << "\n  " << actualText << "["
                   << index << "] = " << ::testing::PrintToString(*a);
    if (e == std::end(expected) && a == std::end(actual)) return ::testing::AssertionSuccess();
    const bool expectedLonger = e != std::end(expected);
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << expectedText << " and " << actualText << " agree up to index " << index << ", where "
            << (expectedLonger ? actualText : expectedText) << " ends; "
            << (expectedLonger ? expectedText : actualText) << "[" << index << "] = "
            << (expectedLonger ? ::testing::PrintToString(*e) : ::testing::PrintToString(*a));
    return failure;
}

#define EXPECT_SAME_LIST(expected, actual) EXPECT_PRED_FORMAT2(SameListFormat, expected, actual)
#define ASSERT_SAME_LIST(expected, actual) ASSERT_PRED_FORMAT2(SameListFormat, expected, actual)

#endif
