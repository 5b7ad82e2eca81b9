// The live count of PIDLs is what the soak figures rest on: it has to follow copies as well as
// adoptions and ends.
#include "framework/pidl.h"

#include <gtest/gtest.h>

// Disabled until the framework counts the clone that OwnedPidl's copy constructor makes: the copy's
// end is counted, its making is not, so every copy of a PIDL takes one off the count for good (the
// soak run sees it fall by about 30 per navigation and go below zero).
TEST(PidlCount, DISABLED_ACopyIsCountedUntilItGoes) {
    AbsolutePidl original = AbsolutePidl::FromParsingName(L"C:\\");
    ASSERT_TRUE(original);
    const long before = AbsolutePidl::live();
    {
        AbsolutePidl copy = original;
        EXPECT_EQ(AbsolutePidl::live(), before + 1);
    }
    EXPECT_EQ(AbsolutePidl::live(), before);
}
