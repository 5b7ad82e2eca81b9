// The live count of PIDLs is what the soak figures rest on: it has to follow copies as well as
// adoptions and ends.
#include "core/pidl.h"

#include <gtest/gtest.h>

// A copy's making must count as its end does, or every copy takes one off the count for good.
TEST(PidlCount, ACopyIsCountedUntilItGoes) {
    AbsolutePidl original = AbsolutePidl::FromParsingName(L"C:\\");
    ASSERT_TRUE(original);
    const long before = AbsolutePidl::live();
    {
        AbsolutePidl copy = original;
        EXPECT_EQ(AbsolutePidl::live(), before + 1);
    }
    EXPECT_EQ(AbsolutePidl::live(), before);
}
