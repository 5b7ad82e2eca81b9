#include "app/Unit1.h"

#include <gtest/gtest.h>

TEST(PlaceholderApp, Builds) { SUCCEED(); }
