// GoogleTest's entry for the test programs: COM and common controls are set up as the program does it.
#include "application.h"

#include <gtest/gtest.h>

int wmain(int argc, wchar_t** argv) {
    testing::InitGoogleTest(&argc, argv);
    Application->Initialize();
    return RUN_ALL_TESTS();
}
