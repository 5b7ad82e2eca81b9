/*
 * Compiles against the control header and runs one test that always passes.
 */
#include "framework/control.h"

#include <gtest/gtest.h>

TEST(Placeholder, Builds) { SUCCEED(); }
