// An exception thrown while a window procedure runs must not unwind through the system's frames: it
// reaches Application->OnException with the control that threw it, and messages keep being handled.
#include "support/ExceptionLog.h"
#include "support/TestControls.h"

#include "application.h"
#include "error.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>

namespace {

// kThrow and kPing lie in the WM_APP range, which no system class gives a meaning of its own;
// kThrow makes the procedure throw, and kPing shows it still runs afterwards.
const UINT kThrow = WM_APP + 1;
const UINT kPing = WM_APP + 2;

enum class Throws { FrameworkException, StdException, OutOfMemory, SomethingElse };

// Throws, from inside its own window procedure, the kind of exception set in what whenever kThrow
// arrives, so each kind's way to OnException can be checked.
class TThrowingControl : public TTestControl {
public:
    using TTestControl::TTestControl;
    Throws what = Throws::FrameworkException;
    int pings = 0;

protected:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kThrow) {
            switch (what) {
            case Throws::FrameworkException:
                throw Exception(L"The folder C:\\Gone is not there any more.");
            case Throws::StdException:
                throw std::runtime_error("the list is too long");
            case Throws::OutOfMemory:
                throw std::bad_alloc();
            case Throws::SomethingElse:
                // An int, derived from no exception class, is expected to come out as the generic
                // unknown-error text in the table below.
                throw 42;
            }
        }
        if (message == kPing) {
            ++pings;
            // 7 differs from the 0 a send that threw returns, so a reply of 7 shows this override
            // handled kPing.
            return 7;
        }
        return TTestControl::WndProc(message, wParam, lParam);
    }
};

TEST(WindowProcException, ReachesOnExceptionWithTheControlAndTheLoopGoesOn) {
    struct Case {
        Throws what;
        const wchar_t* message;
    };
    const Case cases[] = {
        {Throws::FrameworkException, L"The folder C:\\Gone is not there any more."},
        {Throws::StdException, L"the list is too long"},
        {Throws::OutOfMemory, L"There is not enough memory to complete the operation."},
        {Throws::SomethingElse, L"An unknown error occurred."},
    };
    // Lives for the whole test, so every exception becomes an entry here instead of a modal box.
    ExceptionLog reports;

    auto host = std::make_unique<TTestHost>(nullptr);
    host->SetBounds(0, 0, 200, 100);
    host->HandleNeeded();
    // With OwnClass false the control runs as a subclassed STATIC; with true it runs in a window
    // class of its own.
    for (bool ownClass : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(Narrow(c.message) +
                         (ownClass ? ", in our own window class" : ", in a subclassed STATIC"));
            auto* control = new TThrowingControl(host.get(), L"thrower");
            control->OwnClass = ownClass;
            control->what = c.what;
            control->SetParent(host.get());
            HWND window = control->Handle();
            // Cleared just before posting, so the counts below hold only what this case reports.
            reports.Clear();

            // Through the message loop: the message after the one that threw is still dispatched.
            ASSERT_TRUE(PostMessageW(window, kThrow, 0, 0));
            // Queued behind kThrow, so a pings count of 1 means the loop went on past the throw.
            ASSERT_TRUE(PostMessageW(window, kPing, 0, 0));
            Application->ProcessMessages();
            ASSERT_EQ(reports.messages.size(), 1u);
            EXPECT_EQ(reports.senders[0], control);
            EXPECT_EQ(Narrow(reports.messages[0]), Narrow(c.message));
            EXPECT_EQ(control->pings, 1) << "the loop stopped after the exception";

            // Sent directly: the sender gets 0 back, and the window still answers afterwards.
            EXPECT_EQ(SendMessageW(window, kThrow, 0, 0), 0);
            // The count going from 1 to 2 shows the sent kThrow was reported as well.
            EXPECT_EQ(reports.messages.size(), 2u);
            EXPECT_EQ(SendMessageW(window, kPing, 0, 0), 7);
            EXPECT_TRUE(IsWindow(window));
            delete control;
        }
    }
}

} // namespace
