#pragma once

#include <QTest>
#include <gtest/gtest.h>

// Waits up to 5 s for the condition while processing events, then checks it with GoogleTest.
// (QtTest's QTRY macros only return from the test when they fail, which GoogleTest counts as a
// pass.)
#define EXPECT_SOON_EQ(actual, expected)                                                                     \
    do {                                                                                                     \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, 5000);                                 \
        EXPECT_EQ(actual, expected);                                                                         \
    } while (false)
#define EXPECT_SOON(condition)                                                                               \
    do {                                                                                                     \
        (void)QTest::qWaitFor([&] { return bool(condition); }, 5000);                                        \
        EXPECT_TRUE(condition);                                                                              \
    } while (false)
#define ASSERT_SOON(condition)                                                                               \
    do {                                                                                                     \
        (void)QTest::qWaitFor([&] { return bool(condition); }, 5000);                                        \
        ASSERT_TRUE(condition);                                                                              \
    } while (false)
