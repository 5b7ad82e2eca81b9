// Texts for the location box that nobody would plan for, from a fixed seed so that a failure comes
// back: printable text with path characters, random Unicode (surrogates paired and lone, combining
// marks, right-to-left letters, U+FFFE and U+FFFF), real paths of the fixture mutated, and hostile
// forms (devices, network paths, environment variables, shell: names, URLs, 32,767 characters). Each
// is typed as a user types it, and afterwards the window must answer and the panes agree. Shared by
// the fuzz test (a few hundred inputs) and the fuzz benchmark (tens of thousands).
#pragma once

#include "support/ExceptionLog.h"
#include "support/MainWindow.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace location_fuzz {

struct Input {
    const char* kind;
    std::wstring text;
};

class Generator {
public:
    // `paths`: real folders to mutate.
    Generator(std::uint32_t seed, std::vector<std::wstring> paths);
    Input Next();

private:
    std::wstring Printable();
    std::wstring RandomUnicode();
    std::wstring MutatedPath();
    std::wstring Hostile();
    size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }

    std::mt19937 m_random;
    std::vector<std::wstring> m_paths;
};

struct Outcome {
    double ms = 0;        // from Enter until the window was quiet again
    bool refused = false; // a message said why the text leads nowhere
    std::string problem;  // empty when the panes agree with one another afterwards
};

// Puts the text in the location box's edit, presses Enter there and waits until the window is quiet;
// what the window told goes to `errors`, which is cleared first.
Outcome Enter(shell_fixture::MainWindow& window, ExceptionLog& errors, const std::wstring& text);

// A text as code points, for a report that any console can show.
std::string Hex(const std::wstring& text, size_t most = 40);

// Ends the process, saying which input hung, when an input has not come back within `seconds`.
class Watchdog {
public:
    explicit Watchdog(int seconds);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    void Arm(const std::wstring& text);
    void Disarm();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace location_fuzz
