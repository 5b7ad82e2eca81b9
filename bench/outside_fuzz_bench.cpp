// The location box fuzzed from another process, as a user types: this program starts Folvane.exe, and
// for each text (the fuzz's generator, with a seed of this run's own, and every few texts one that
// sends the panes far away, where the tree reads its way for a while) puts it in the box's edit with
// the caret at its end, presses Enter through SendInput, and waits for the box to act on it: a message
// box that refuses it (read and dismissed with its OK button), or the box's text, its selection or the
// window's title changing. The next text follows at once, while a navigation may still be going on,
// as a quick user's does. The in-process fuzz presses Enter by message and waits for the window to be
// quiet; it cannot see a navigation that ends late.
//
// The figures:
//   outside_fuzz_inputs            texts entered
//   outside_fuzz_refused           refused with a message box
//   outside_fuzz_not_taken         Enters the box never acted on within the wait (10 s): the first few
//                                  are named
//   outside_fuzz_overwritten       texts the box changed by itself between being set and the Enter (a
//                                  late navigation writing its folder's name over them; a text after a
//                                  far one waits 0.7 s for its Enter, as a user's would)
//   outside_fuzz_crashes           times Folvane.exe ended by itself (it is started again)
//   outside_fuzz_longest_answer_ms the longest WM_NULL round trip (SendMessageTimeout, every 5 ms)
//   outside_fuzz_longest_enter_ms  the longest time from the Enter to the box's acting on it
//
// Usage: outside_fuzz_bench <Folvane.exe> [inputs]; FOLVANE_OUTSIDE_FUZZ_INPUTS sets the inputs too
// (20,000 by default), FOLVANE_OUTSIDE_FUZZ_SEED the seed, FOLVANE_OUTSIDE_FUZZ_WAIT_S the wait;
// one text in FOLVANE_OUTSIDE_FUZZ_LONG_EVERY (40) is 32,767 units of the others run together.
#include "e2e/Driver.h"
#include "support/LocationFuzzTexts.h"

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

long EnvironmentNumber(const char* name, long fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

// The longest WM_NULL round trip since the last Take(), asked every 5 ms from a thread of its own.
class Prober {
public:
    explicit Prober(HWND window) : m_window(window), m_thread([this] { Run(); }) {}
    ~Prober() {
        m_stop = true;
        m_thread.join();
    }
    Prober(const Prober&) = delete;
    Prober& operator=(const Prober&) = delete;
    double Take() { return m_max.exchange(0); }

private:
    void Run() {
        while (!m_stop) {
            const Clock::time_point start = Clock::now();
            DWORD_PTR ignored = 0;
            if (!SendMessageTimeoutW(m_window, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &ignored) &&
                !IsWindow(m_window))
                return;
            const double ms = MsSince(start);
            double seen = m_max.load();
            while (ms > seen && !m_max.compare_exchange_weak(seen, ms)) {}
            Sleep(5);
        }
    }
    HWND m_window;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_max{0};
    std::thread m_thread;
};

struct Program {
    e2e::FolvaneDriver driver;
    HWND main = nullptr, combo = nullptr, edit = nullptr;
    DWORD thread = 0;
};

bool Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR& answer, UINT timeoutMs = 30000) {
    return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &answer) != 0;
}

std::wstring TextOf(HWND window) {
    DWORD_PTR length = 0;
    if (!Ask(window, WM_GETTEXTLENGTH, 0, 0, length)) return L"\x1 no answer";
    std::wstring text(size_t(length) + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!Ask(window, WM_GETTEXT, WPARAM(text.size()), reinterpret_cast<LPARAM>(text.data()), copied))
        return L"\x1 no answer";
    text.resize(std::min<size_t>(copied, length));
    return text;
}

std::pair<DWORD, DWORD> SelectionOf(HWND edit) {
    DWORD start = 0, end = 0;
    DWORD_PTR ignored = 0;
    Ask(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end), ignored);
    return {start, end};
}

HWND FocusOf(const Program& program) {
    GUITHREADINFO info{sizeof(info)};
    return GetGUIThreadInfo(program.thread, &info) ? info.hwndFocus : nullptr;
}

void Keys(std::initializer_list<WORD> held, WORD key) {
    std::vector<INPUT> keys;
    auto add = [&](WORD code, DWORD flags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = code;
        input.ki.dwFlags = flags;
        keys.push_back(input);
    };
    for (WORD code : held) add(code, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    for (auto code = std::rbegin(held); code != std::rend(held); ++code) add(*code, KEYEVENTF_KEYUP);
    SendInput(UINT(keys.size()), keys.data(), sizeof(INPUT));
}

HWND MessageBoxOf(const Program& program) {
    for (HWND window : program.driver.TopLevelWindows(true))
        if (e2e::ClassNameOf(window) == L"#32770") return window;
    return nullptr;
}

void Dismiss(HWND box) {
    e2e::WaitUntil([&] { return !e2e::DialogText(box).empty(); }, 5000);
    if (HWND ok = e2e::DialogButton(box, IDOK)) PostMessageW(ok, BM_CLICK, 0, 0);
    else PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    e2e::WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 10000);
}

bool Start(Program& program, const std::wstring& exe) {
    std::wstring error;
    if (!program.driver.Start(exe, SW_SHOWNORMAL, error)) {
        std::printf("# %s\n", e2e::Utf8(error).c_str());
        return false;
    }
    program.main = program.driver.WaitForWindow(L"TForm1");
    if (!program.main) return false;
    program.combo = e2e::FirstChildOfClass(program.main, L"ComboBoxEx32");
    DWORD_PTR edit = 0;
    if (!program.combo || !Ask(program.combo, CBEM_GETEDITCONTROL, 0, 0, edit) || !edit) return false;
    program.edit = reinterpret_cast<HWND>(edit);
    program.thread = GetWindowThreadProcessId(program.main, nullptr);
    return e2e::WaitUntil([&] { return e2e::ReadPanes(program.main).Filled(); }, e2e::kStartTimeoutMs);
}

// The program in front and the focus in the box's edit, as Alt+D puts it there.
bool FocusTheBox(Program& program) {
    if (GetForegroundWindow() != program.main) {
        SetForegroundWindow(program.main);
        e2e::WaitUntil([&] { return GetForegroundWindow() == program.main; }, 5000);
    }
    if (FocusOf(program) == program.edit) return true;
    Keys({VK_MENU}, 'D');
    return e2e::WaitUntil([&] { return FocusOf(program) == program.edit; }, 5000);
}

// A folder tree of this run's own, for the generator's paths to mutate.
std::wstring MakeFolders() {
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"folvane-outside-fuzz";
    for (const wchar_t* name : {L"", L"\\Alpha", L"\\Alpha\\Inner", L"\\Alpha\\Inner\\Deeper",
                                L"\\\u00DCn\u00EFc\u00F8d\u00E9 \u00F1ame", L"\\\u00E9"})
        CreateDirectoryW((root + name).c_str(), nullptr);
    return root;
}

// Texts that send the panes far, through folders the tree has not read: where a navigation ends late.
const wchar_t* const kFarAway[] = {L"shell:Cookies", L"%TMP%",          L"%TEMP%",
                                   L"%APPDATA%",     L"shell:Personal", L"C:\\windows\\system32",
                                   L"shell:Cache",   L"%LOCALAPPDATA%", L"C:\\users"};

// 32,767 units of the generator's texts one after the other: scripts, marks and odd units mixed, as
// long as an edit holds.
std::wstring LongText(location_fuzz::Generator& generator) {
    std::wstring text;
    while (text.size() < 32767) text += generator.Next().text;
    text.resize(32767);
    return text;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: outside_fuzz_bench <Folvane.exe> [inputs]\n");
        return 2;
    }
    const std::wstring exe = argv[1];
    const long inputs = argc > 2 ? std::wcstol(argv[2], nullptr, 10)
                                 : EnvironmentNumber("FOLVANE_OUTSIDE_FUZZ_INPUTS", 20000);
    const auto seed = std::uint32_t(EnvironmentNumber("FOLVANE_OUTSIDE_FUZZ_SEED", 28101));
    const double waitMs = 1000.0 * double(EnvironmentNumber("FOLVANE_OUTSIDE_FUZZ_WAIT_S", 10));
    const std::wstring root = MakeFolders();
    location_fuzz::Generator generator(
        seed, {root, root + L"\\Alpha\\Inner\\Deeper", root + L"\\\u00E9", L"C:\\users", L"C:\\windows"});
    std::mt19937 farPick(seed);
    const long longEvery = std::max(1L, EnvironmentNumber("FOLVANE_OUTSIDE_FUZZ_LONG_EVERY", 40));

    auto program = std::make_unique<Program>();
    if (!Start(*program, exe)) {
        std::printf("# Folvane.exe did not start with its three panes\n");
        return 1;
    }
    auto prober = std::make_unique<Prober>(program->main);
    long refused = 0, notTaken = 0, overwritten = 0, crashes = 0, entered = 0, focusLost = 0;
    bool afterFar = false;
    double longestAnswer = 0, longestEnter = 0;
    std::string longestAnswerInput, longestEnterInput;
    const Clock::time_point began = Clock::now();
    for (long i = 1; i <= inputs; ++i) {
        location_fuzz::Input input = generator.Next();
        if (farPick() % 8 == 0) input = {"far", kFarAway[farPick() % std::size(kFarAway)]};
        else if (farPick() % longEvery == 0) input = {"long", LongText(generator)};
        const std::string named = std::string(input.kind) + ": " + location_fuzz::Hex(input.text);
        // A refusal shows its message just after the box has selected the text it keeps.
        if (HWND box = program->driver.Running() ? MessageBoxOf(*program) : nullptr) {
            ++refused;
            Dismiss(box);
        }
        if (program->driver.Running() && !FocusTheBox(*program)) {
            ++focusLost;
            if (focusLost <= 5)
                std::printf(
                    "# the focus did not come to the box before input %ld (%s): in front %s, focus %s\n", i,
                    named.c_str(), e2e::Utf8(e2e::ClassNameOf(GetForegroundWindow())).c_str(),
                    e2e::Utf8(e2e::ClassNameOf(FocusOf(*program))).c_str());
            Sleep(500);
            if (FocusTheBox(*program)) goto focused;
        }
        if (!program->driver.Running()) {
            ++crashes;
            std::printf("# Folvane.exe ended before input %ld (%s)\n", i, named.c_str());
        }
        if (!program->driver.Running() || FocusOf(*program) != program->edit) {
            prober.reset();
            program = std::make_unique<Program>();
            if (!Start(*program, exe)) {
                std::printf("# Folvane.exe did not start again\n");
                break;
            }
            prober = std::make_unique<Prober>(program->main);
            if (!FocusTheBox(*program)) continue;
        }
    focused:
        DWORD_PTR ignored = 0;
        Ask(program->edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(input.text.c_str()), ignored);
        const std::wstring set = TextOf(program->edit); // as the edit holds it, cut at its limit
        Ask(program->edit, EM_SETSEL, set.size(), set.size(), ignored);
        // After a text that sends the panes far, the next is typed while that navigation may still go
        // on, and left a while before its Enter, as a user types: long enough for it to end.
        if (afterFar) Sleep(700);
        const std::wstring title = TextOf(program->main);
        if (TextOf(program->edit) != set ||
            SelectionOf(program->edit) != std::pair<DWORD, DWORD>(DWORD(set.size()), DWORD(set.size()))) {
            ++overwritten;
            if (overwritten <= 5)
                std::printf("# input %ld was written over before Enter: %s\n", i, named.c_str());
        }
        ++entered;
        afterFar = std::string(input.kind) == "far";
        const Clock::time_point enter = Clock::now();
        Keys({}, VK_RETURN);
        bool acted = false, crashed = false;
        while (MsSince(enter) < waitMs) {
            if (!program->driver.Running()) {
                crashed = true;
                break;
            }
            if (HWND box = MessageBoxOf(*program)) {
                acted = true;
                ++refused;
                const double ms = MsSince(enter);
                if (ms > longestEnter) longestEnter = ms, longestEnterInput = named;
                Dismiss(box);
                break;
            }
            if (TextOf(program->edit) != set ||
                SelectionOf(program->edit) != std::pair<DWORD, DWORD>(DWORD(set.size()), DWORD(set.size())) ||
                TextOf(program->main) != title) {
                acted = true;
                const double ms = MsSince(enter);
                if (ms > longestEnter) longestEnter = ms, longestEnterInput = named;
                break;
            }
            Sleep(2);
        }
        if (crashed) {
            ++crashes;
            std::printf("# Folvane.exe ended after input %ld (%s)\n", i, named.c_str());
        } else if (!acted) {
            ++notTaken;
            if (notTaken <= 10) std::printf("# input %ld was not taken: %s\n", i, named.c_str());
        }
        if (prober) {
            const double answer = prober->Take();
            if (answer > longestAnswer) longestAnswer = answer, longestAnswerInput = named;
        }
        if (i % 1000 == 0) {
            std::printf(
                "# %ld inputs, %.0f s: %ld refused, %ld not taken, %ld written over, %ld crashes, longest "
                "answer %.0f ms, from Enter %.0f ms\n",
                i, MsSince(began) / 1000, refused, notTaken, overwritten, crashes, longestAnswer,
                longestEnter);
            std::fflush(stdout);
        }
    }
    prober.reset();
    std::printf("outside_fuzz_seed=%u\noutside_fuzz_inputs=%ld\noutside_fuzz_refused=%ld\n", seed, entered,
                refused);
    std::printf("outside_fuzz_not_taken=%ld\noutside_fuzz_overwritten=%ld\noutside_fuzz_crashes=%ld\n",
                notTaken, overwritten, crashes);
    std::printf("outside_fuzz_longest_answer_ms=%.0f\n# longest answer after %s\n", longestAnswer,
                longestAnswerInput.c_str());
    std::printf("outside_fuzz_longest_enter_ms=%.0f\n# longest from Enter: %s\n", longestEnter,
                longestEnterInput.c_str());
    std::printf("outside_fuzz_focus_lost=%ld\n", focusLost);
    std::printf("outside_fuzz_seconds=%.0f\n", MsSince(began) / 1000);
    if (program->driver.Running() && program->main) program->driver.PostClose(program->main);
    program->driver.WaitForExit();
    return 0;
}
