// The fuzz of the location box in the program's own process: each text (LocationFuzzTexts.h) is put in
// the box and entered as a user enters it, and afterwards the window must answer and the panes agree.
// Shared by the fuzz test (a few hundred inputs) and the fuzz benchmark (tens of thousands).
#pragma once

#include "support/ExceptionLog.h"
#include "support/LocationFuzzTexts.h"
#include "support/MainWindow.h"

#include <memory>
#include <string>

namespace location_fuzz {

struct Outcome {
    double ms = 0;        // from Enter until the window was quiet again
    bool refused = false; // a message said why the text leads nowhere
    std::string problem;  // empty when the panes agree with one another afterwards
};

// Puts the text in the location box's edit, presses Enter there and waits until the window is quiet;
// what the window told goes to `errors`, which is cleared first.
Outcome Enter(shell_fixture::MainWindow& window, ExceptionLog& errors, const std::wstring& text);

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
