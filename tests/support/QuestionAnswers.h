// The questions a copy, a move or a delete asks in the background (a name taken, an item that failed),
// answered as a user would: while an AnsweringQuestions lives, each question's dialog that opens on
// this thread is answered by its button whose caption holds the words given, "Do this for all" ticked
// first when asked; what each question said is kept.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace shell_fixture {

class AnsweringQuestions {
public:
    explicit AnsweringQuestions(std::wstring words, bool forAll = false) {
        s_words = std::move(words);
        s_forAll = forAll;
        s_asked.clear();
        m_timer = SetTimer(nullptr, 0, 50, Tick);
    }
    ~AnsweringQuestions() { KillTimer(nullptr, m_timer); }
    AnsweringQuestions(const AnsweringQuestions&) = delete;
    AnsweringQuestions& operator=(const AnsweringQuestions&) = delete;

    // Each question answered so far: its dialog's texts, one control a line.
    static const std::vector<std::wstring>& Asked() { return s_asked; }

private:
    static std::wstring TextOf(HWND window) {
        wchar_t text[1024] = L"";
        GetWindowTextW(window, text, 1024);
        return text;
    }
    static HWND ButtonWith(HWND dialog, const std::wstring& words) {
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (TextOf(child).find(words) != std::wstring::npos) return child;
        return nullptr;
    }
    static BOOL CALLBACK Visit(HWND window, LPARAM) {
        wchar_t name[16] = L"";
        GetClassNameW(window, name, 16);
        if (std::wstring(name) != L"#32770" || !IsWindowVisible(window)) return TRUE;
        // Ours have "Do this for all"; a message box of the program's is not a question of the engine.
        HWND forAll = ButtonWith(window, L"Do this for all");
        HWND button = ButtonWith(window, s_words);
        if (!forAll || !button) return TRUE;
        std::wstring texts;
        for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            texts += TextOf(child) + L"\n";
        s_asked.push_back(texts);
        if (s_forAll) SendMessageW(forAll, BM_CLICK, 0, 0);
        SendMessageW(button, BM_CLICK, 0, 0);
        return FALSE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        EnumThreadWindows(GetCurrentThreadId(), Visit, 0);
    }

    UINT_PTR m_timer;
    static inline std::wstring s_words;
    static inline bool s_forAll = false;
    static inline std::vector<std::wstring> s_asked;
};

} // namespace shell_fixture
