// A navigator that does nothing but write down what it is asked, for a pane tested without a tree: the
// moves asked for, the folders to be read again, the problems told and the keys offered to it. It tells
// its listener only what the test has it tell.
#pragma once

#include "core/shell_folder.h"
#include "navigation/shell_navigation.h"
#include "support/ShellFixture.h"

#include <string>
#include <vector>

namespace shell_fixture {

class FakeNavigator final : public ShellNavigator {
public:
    FakeNavigator() = default;
    ~FakeNavigator() {
        if (listener) listener->NavigatorUnlinked();
    }
    FakeNavigator(const FakeNavigator&) = delete;
    FakeNavigator& operator=(const FakeNavigator&) = delete;

    // What it was asked, in order: "select PATH", "reread PATH PATH", "reread all", "problem MESSAGE",
    // "key VK editing|not editing" (a key it took).
    std::vector<std::wstring> log;
    ShellFolderListener* listener = nullptr;

    // As the tree tells its panes where it now is.
    void Tell(const std::wstring& path) { listener->FolderSelected(*TShellFolder::FromPidl(PidlOf(path))); }

    void AddListener(ShellFolderListener* added) override {
        listener = added;
        added->NavigatorLinked(this);
    }
    void RemoveListener(ShellFolderListener* removed) override {
        if (removed != listener) return;
        listener = nullptr;
        removed->NavigatorUnlinked();
    }
    bool SelectFolder(const AbsolutePidl& folder) override {
        log.push_back(L"select " + PathOf(TShellFolder::FromPidl(folder).get()));
        return true;
    }
    // Takes the keys the tree takes (Backspace unless editing text, Alt with an arrow, the browser keys),
    // and writes them down; any other key is left to the pane.
    bool NavigationShortcut(const MSG& message, bool editingText) override {
        const WPARAM key = message.wParam;
        const bool moves =
            (message.message == WM_KEYDOWN &&
             ((key == VK_BACK && !editingText) || key == VK_BROWSER_BACK || key == VK_BROWSER_FORWARD)) ||
            (message.message == WM_SYSKEYDOWN && (key == VK_LEFT || key == VK_RIGHT || key == VK_UP));
        if (!moves) return false;
        log.push_back(L"key " + std::to_wstring(key) + (editingText ? L" editing" : L" not editing"));
        return true;
    }
    void Reread(const std::vector<AbsolutePidl>& folders) override {
        std::wstring line = L"reread";
        for (const AbsolutePidl& folder : folders)
            line += L" " + PathOf(TShellFolder::FromPidl(folder).get());
        log.push_back(line);
    }
    void RereadAll() override { log.push_back(L"reread all"); }
    void TellBrowsingProblem(const AbsolutePidl&, const std::wstring& message) override {
        log.push_back(L"problem " + message);
    }
};

} // namespace shell_fixture
