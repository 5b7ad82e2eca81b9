// The notices that the tree tells its panes (entries that cannot be shown, found while browsing), in
// order, while the object lives: a pane that follows the tree and shows nothing itself.
#pragma once

#include "navigation/shell_navigation.h"

#include <string>
#include <vector>

class NoticeLog : public ShellFolderListener {
public:
    explicit NoticeLog(ShellNavigator* tree) : m_tree(tree) { m_tree->AddListener(this); }
    ~NoticeLog() {
        if (m_tree) m_tree->RemoveListener(this);
    }
    NoticeLog(const NoticeLog&) = delete;
    NoticeLog& operator=(const NoticeLog&) = delete;

    std::vector<std::wstring> messages;
    void Clear() { messages.clear(); }

    void FolderSelected(const TShellFolder&) override {}
    void NavigatorLinked(ShellNavigator* navigator) override { m_tree = navigator; }
    void NavigatorUnlinked() override { m_tree = nullptr; }
    bool ShowNotice(const std::wstring& message) override {
        messages.push_back(message);
        return false;
    }

private:
    ShellNavigator* m_tree;
};
