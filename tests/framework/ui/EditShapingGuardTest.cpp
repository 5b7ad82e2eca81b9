// The guard between the edit controls and Wine's text shaping: which texts it changes for the shaping,
// and that the plain edit which Wine kills on them lives with it. The windows of the program that show
// such names in an edit are tried in the app tests (HostileNamesInEdits).
#include "edit_shaping_guard.h"
#include "under_wine.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

std::string Hex(const std::wstring& text) {
    std::string out;
    char unit[8];
    for (wchar_t c : text) {
        std::snprintf(unit, sizeof unit, "%s%04X", out.empty() ? "" : " ", unsigned(c));
        out += unit;
    }
    return out;
}

TEST(EditShapingGuard, ReplacesOnlyTheMarksThatBeginALeftToRightRun) {
    struct Case {
        const char* what;
        std::wstring text, shaped;
    };
    const Case cases[] = {
        {"an Arabic mark, then a letter", L"\u0654\u0636", L"\u25CC\u0636"},
        {"a fatha, then a letter", L"\u064E\u062A", L"\u25CC\u062A"},
        {"a Hebrew letter, a modifier, an Arabic mark", L"\u05DF\u02C6\u064B", L"\u05DF\u02C6\u25CC"},
        {"two marks before the letter", L"\u064E\u064E\u062A", L"\u25CC\u25CC\u062A"},
        {"a Latin mark with nothing before it", L"\u0301abc", L"\u25CCabc"},
        {"marks on their letters stay", L"\u0628\u064E \u0628\u064E", L"\u0628\u064E \u0628\u064E"},
        {"a Latin letter and its accent stay", L"Ce\u0301line", L"Ce\u0301line"},
        {"an Arabic word in a path stays", L"C:\\\u0645\u062C\u0644\u062F", L"C:\\\u0645\u062C\u0644\u062F"},
        {"a path", L"C:\\users\\Public", L"C:\\users\\Public"},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring shaped = edit_shaping_guard::TextToShape(c.text);
        EXPECT_EQ(Hex(shaped), Hex(c.shaped));
    }
}

// A long text is shaped with its middle cut, its ends as they are and as long as it was, so that the
// edit's positions stay its own text's; its marks are still seen to.
TEST(EditShapingGuard, CutsTheMiddleOfALongTextBeforeItIsShaped) {
    const size_t whole = edit_shaping_guard::kShapedWhole, half = whole / 2;
    const std::wstring start = L"\u064E\u062A" + std::wstring(half - 2, L'a');
    const std::wstring end = std::wstring(half - 1, L'z') + L"!";
    for (size_t middle : {size_t(0), size_t(1), size_t(30000)}) {
        SCOPED_TRACE(middle);
        const std::wstring text = start + std::wstring(middle, L'\u0915') + end;
        const std::wstring shaped = edit_shaping_guard::TextToShape(text);
        ASSERT_EQ(shaped.size(), text.size());
        EXPECT_EQ(Hex(shaped.substr(0, 2)), Hex(L"\u25CC\u062A")) << "a mark that begins a run";
        EXPECT_EQ(shaped.substr(2, half - 2), start.substr(2));
        EXPECT_EQ(shaped.substr(shaped.size() - half), end);
        EXPECT_EQ(shaped.substr(half, middle), std::wstring(middle, L'\u2026'));
    }
}

// How a run of the program that shows the fault ended: its exit code, or why there is none.
struct FaultRun {
    DWORD code = DWORD(-1);
    std::string trouble; // empty when the program ran and ended by itself
};

// Starts the program that shows the fault, beside this one, on the text. Under load Wine has once
// failed to start it at all (an exit code of -1 within a second, nothing printed): a start that fails
// is tried again, since what is tested is how the program's window ends, not the start of a process.
FaultRun RunFaultProgram(const std::wstring& text, bool guarded) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring program = self;
    program.erase(program.find_last_of(L'\\') + 1);
    program += L"edit_shaping_fault.exe";
    std::wstring command = L"\"" + program + L"\"";
    if (guarded) command += L" --guarded";
    wchar_t unit[8];
    for (wchar_t c : text) {
        std::swprintf(unit, 8, L" %x", unsigned(c));
        command += unit;
    }
    FaultRun run;
    for (int attempt = 1; attempt <= 3; ++attempt) {
        STARTUPINFOW startup{sizeof(startup)};
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process)) {
            run.trouble = "it could not be started (error " + std::to_string(GetLastError()) + ")";
            std::printf("attempt %d: %s\n", attempt, run.trouble.c_str());
            continue;
        }
        run = {};
        if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {
            GetExitCodeProcess(process.hProcess, &run.code);
        } else {
            TerminateProcess(process.hProcess, 1);
            run.trouble = "it did not end within a minute";
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        break;
    }
    return run;
}

TEST(EditShapingGuard, APlainEditThatWineKillsOnTheTextLivesWithTheGuard) {
    if (!RunningUnderWine()) GTEST_SKIP() << "the fault is Wine's";
    for (const std::wstring& text : {std::wstring(L"\u0654\u0636"), std::wstring(L"\u064E\u062A"),
                                     std::wstring(L"\u05DF\u02C6\u064B")}) {
        SCOPED_TRACE(Hex(text));
        // The record of why the guard exists: when this no longer fails, Wine has mended the fault.
        const FaultRun plain = RunFaultProgram(text, false), guarded = RunFaultProgram(text, true);
        ASSERT_EQ(plain.trouble, "");
        EXPECT_NE(plain.code, 0u) << "Wine no longer kills a plain edit on this text";
        ASSERT_EQ(guarded.trouble, "");
        EXPECT_EQ(guarded.code, 0u);
    }
}

} // namespace
