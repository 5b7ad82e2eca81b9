// Sizes and times worded as the shell's details word them, from 64-bit values: the texts Wine's shell
// gets wrong (a size past 4 GiB, a time before 1980, a drive of 252 GB) come out true, and the ones it
// gets right come out the same (tests/wine/shell_detail_texts.cpp prints both side by side). The
// texts are those of the test prefix's locale, English (United States).
#include "list/detail_values.h"

#include "error.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

namespace {

TEST(DetailValues, ASizeIsInWholeKilobytesRoundedUpPast32Bits) {
    struct Case {
        uint64_t bytes;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, L"0 KB"},
        {1, L"1 KB"},
        {1024, L"1 KB"},
        {1025, L"2 KB"},
        {1234567, L"1,206 KB"},
        {0xffffffffull, L"4,194,304 KB"},
        {0x100000000ull, L"4,194,304 KB"},
        {0x100000001ull, L"4,194,305 KB"},
        {5ull << 30, L"5,242,880 KB"},        // Wine's shell: "1,048,576 KB"
        {123456789012ull, L"120,563,271 KB"}, // Wine's shell: "3,122,759 KB"
        {(1ull << 50) + 1, L"1,099,511,627,777 KB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUtf8(KilobyteText(c.bytes)), ToUtf8(c.text)) << c.bytes << " bytes";
}

TEST(DetailValues, ADrivesSpaceHasThreeFiguresPast32Bits) {
    struct Case {
        uint64_t bytes;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, L"0 bytes"},
        {900, L"900 bytes"},
        {1536, L"1.50 KB"},
        {4265201664ull, L"3.97 GB"},
        {270553174016ull, L"251 GB"}, // Wine's shell: "3.97 GB"
        {69951721472ull, L"65.1 GB"}, // Wine's shell: "1.14 GB"
        {5ull << 40, L"5.00 TB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToUtf8(ByteSizeText(c.bytes)), ToUtf8(c.text)) << c.bytes << " bytes";
}

// In local time, so the times are set as local ones; the years before 1980 and after 2038 among them.
TEST(DetailValues, ATimeIsTheShortDateAndTheMinuteInLocalTime) {
    struct Case {
        SYSTEMTIME local;
        const wchar_t* text;
    };
    const Case cases[] = {
        {{1970, 6, 0, 15, 12, 0, 0, 0}, L"6/15/1970 12:00 PM"},
        {{1979, 12, 0, 31, 23, 58, 59, 999}, L"12/31/1979 11:58 PM"},
        {{1980, 1, 0, 1, 0, 0, 0, 0}, L"1/1/1980 12:00 AM"},
        {{2010, 10, 0, 10, 9, 5, 30, 0}, L"10/10/2010 9:05 AM"},
        {{2100, 2, 0, 28, 13, 1, 0, 0}, L"2/28/2100 1:01 PM"},
    };
    for (const Case& c : cases) {
        FILETIME local{}, utc{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.local, &local));
        ASSERT_TRUE(LocalFileTimeToFileTime(&local, &utc));
        const uint64_t ticks = (uint64_t(utc.dwHighDateTime) << 32) | utc.dwLowDateTime;
        EXPECT_EQ(ToUtf8(LocalTimeText(ticks)), ToUtf8(c.text));
    }
    EXPECT_EQ(LocalTimeText(0), L"") << "no time";
    EXPECT_EQ(LocalTimeText(~0ull), L"") << "past what a date can show";
}

} // namespace
