#include "commands/transfer_window/window_questions.h"

#include "commands/transfer_window/transfer_question_dialogs.h"
#include "error.h"

#include <condition_variable>
#include <mutex>
#include <variant>

namespace {

constexpr UINT kAsk = WM_APP + 1;      // a question is waiting
constexpr UINT kWithdraw = WM_APP + 2; // close the dialog open, if any
constexpr wchar_t kClassName[] = L"FolvaneTransferQuestions";

} // namespace

// What the engine's thread and the window's share. The window holds a reference of its own, so that
// the object may go on any thread while the window still has messages in its queue.
struct WindowQuestions::Shared {
    HWND owner = nullptr;
    HWND window = nullptr;

    std::mutex asking; // one question at a time, whoever asks
    std::mutex lock;
    std::condition_variable answeredSignal;
    uint64_t lastAsked = 0;
    uint64_t open = 0; // the number of the question waiting, 0 for none
    std::variant<NameTakenQuestion, FailureQuestion> question;
    bool answered = false;
    Choice<NameTakenAnswer> nameAnswer{NameTakenAnswer::Skip, true};
    Choice<FailureAnswer> failureAnswer{FailureAnswer::Cancel, true};
    bool withdrawn = false;
    bool closed = false; // the window is gone

    HWND dialog = nullptr; // on the window's thread only

    // Under `lock`: the question numbered `number` gets its answer, unless it already has one.
    template <class Reply> void Give(uint64_t number, Reply answer) {
        if (open != number || answered) return;
        if constexpr (std::is_same_v<Reply, Choice<NameTakenAnswer>>) nameAnswer = answer;
        else failureAnswer = answer;
        answered = true;
        answeredSignal.notify_all();
    }
    // Under `lock`: the question waiting, answered as withdrawn.
    void AnswerWithdrawn() {
        if (!open || answered) return;
        if (std::holds_alternative<NameTakenQuestion>(question))
            Give(open, Choice<NameTakenAnswer>{NameTakenAnswer::Skip, true});
        else Give(open, Choice<FailureAnswer>{FailureAnswer::Cancel, true});
    }

    template <class Question, class Reply> Reply Ask(const Question& asked, Reply withdrawnAnswer) {
        std::lock_guard<std::mutex> one(asking);
        std::unique_lock<std::mutex> held(lock);
        if (withdrawn || closed) return withdrawnAnswer;
        open = ++lastAsked;
        question = asked;
        answered = false;
        if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
            // Asked on the window's own thread, which cannot wait for itself: the dialog runs here.
            held.unlock();
            ShowOpen();
            held.lock();
        } else if (!PostMessageW(window, kAsk, 0, 0)) {
            open = 0;
            return withdrawnAnswer;
        }
        answeredSignal.wait(held, [&] { return answered; });
        open = 0;
        if constexpr (std::is_same_v<Reply, Choice<NameTakenAnswer>>) return nameAnswer;
        else return failureAnswer;
    }

    // On the window's thread: shows the question waiting, if it still waits.
    void ShowOpen() {
        uint64_t number = 0;
        std::variant<NameTakenQuestion, FailureQuestion> shown;
        {
            std::lock_guard<std::mutex> held(lock);
            if (!open || answered) return;
            if (withdrawn || closed || !IsWindow(owner)) return AnswerWithdrawn();
            // A copy: once withdrawn, the engine's thread goes on and its question with it.
            number = open;
            shown = question;
        }
        if (const auto* name = std::get_if<NameTakenQuestion>(&shown)) {
            const Choice<NameTakenAnswer> answer = AskNameTaken(owner, *name, &dialog);
            std::lock_guard<std::mutex> held(lock);
            Give(number, answer);
        } else {
            const Choice<FailureAnswer> answer = AskFailure(owner, std::get<FailureQuestion>(shown), &dialog);
            std::lock_guard<std::mutex> held(lock);
            Give(number, answer);
        }
    }

    void Closed() {
        std::lock_guard<std::mutex> held(lock);
        closed = true;
        AnswerWithdrawn();
    }
};

namespace {

LRESULT CALLBACK QuestionsWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    using Shared = WindowQuestions::Shared;
    auto* shared = reinterpret_cast<std::shared_ptr<Shared>*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    try {
        switch (message) {
        case WM_NCCREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
            break;
        }
        case kAsk:
            if (shared) {
                // Held here too: the dialog's loop may run the message that lets the bridge go.
                const std::shared_ptr<Shared> keep = *shared;
                keep->ShowOpen();
            }
            return 0;
        case kWithdraw:
            if (shared && (*shared)->dialog) WithdrawQuestion((*shared)->dialog);
            return 0;
        case WM_DESTROY:
            if (shared) {
                (*shared)->Closed();
                if ((*shared)->dialog) WithdrawQuestion((*shared)->dialog);
            }
            return 0;
        case WM_NCDESTROY:
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            delete shared;
            break;
        }
    } catch (...) {
        ReportException(nullptr);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RegisterQuestionsClass() {
    static const bool registered = [] {
        WNDCLASSEXW windowClass{sizeof windowClass};
        windowClass.lpfnWndProc = QuestionsWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            RaiseLastOSError(L"Registering the window class of the transfer questions");
        return true;
    }();
    (void)registered;
}

} // namespace

WindowQuestions::WindowQuestions(HWND owner) : m_shared(std::make_shared<Shared>()) {
    RegisterQuestionsClass();
    m_shared->owner = owner;
    // A hidden popup, owned by `owner` rather than a message-only window: Windows destroys the windows
    // a window owns before it, so this one learns that the owner went even when nobody pumps any more.
    auto* reference = new std::shared_ptr<Shared>(m_shared);
    m_shared->window = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, owner,
                                       nullptr, GetModuleHandleW(nullptr), reference);
    if (!m_shared->window) {
        delete reference;
        m_shared->closed = true; // every question answered as withdrawn
    }
}

WindowQuestions::~WindowQuestions() {
    HWND window = m_shared->window;
    if (!window || !IsWindow(window)) return;
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) DestroyWindow(window);
    else PostMessageW(window, WM_CLOSE, 0, 0); // DefWindowProc destroys it, on its own thread
}

Choice<NameTakenAnswer> WindowQuestions::NameTaken(const NameTakenQuestion& question) {
    return m_shared->Ask(question, Choice<NameTakenAnswer>{NameTakenAnswer::Skip, true});
}

Choice<FailureAnswer> WindowQuestions::Failed(const FailureQuestion& question) {
    return m_shared->Ask(question, Choice<FailureAnswer>{FailureAnswer::Cancel, true});
}

void WindowQuestions::Withdraw() {
    {
        std::lock_guard<std::mutex> held(m_shared->lock);
        m_shared->withdrawn = true;
        m_shared->AnswerWithdrawn();
    }
    PostMessageW(m_shared->window, kWithdraw, 0, 0);
}

HWND WindowQuestions::Window() const noexcept { return m_shared->window; }
