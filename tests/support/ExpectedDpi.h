// The DPI a test run expects to find: 96, or what FOLVANE_EXPECT_DPI says (the run of the DPI cases in
// a Wine prefix set to 144 sets it).
#pragma once

#include <cstdlib>

inline int ExpectedDpi() {
    const char* value = std::getenv("FOLVANE_EXPECT_DPI");
    return value && *value ? std::atoi(value) : 96;
}
