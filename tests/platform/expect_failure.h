// Checks that a statement fails with a given error number of the programs' table.
#pragma once

#include <gtest/gtest.h>

#include "pc/error.h"

// Any statement that completes is reported, and so is a failure with another number; both let the
// test go on. Other exception types are not caught here. The do/while (0) makes the macro a single
// statement, so it can be used in an if without braces.
#define EXPECT_PC_FAILURE(statement, expected_number)                                         \
    do {                                                                                      \
        try {                                                                                 \
            statement;                                                                        \
            ADD_FAILURE() << #statement " did not fail (expected error " << (expected_number) \
                          << ")";                                                             \
        } catch (const pc::Failure& failure_) {                                               \
            EXPECT_EQ(failure_.number(), (expected_number)) << failure_.what();               \
        }                                                                                     \
    } while (0)
