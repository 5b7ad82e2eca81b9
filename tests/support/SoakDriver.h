// Many navigations of the main window through its three panes in turn, over a small folder tree kept
// in the system's temp folder, and what the process holds between them: a leak shows as a count that
// keeps growing. Shared by the soak benchmark and the leak test.
#pragma once

#include "support/MainWindow.h"

#include <string>
#include <vector>

namespace soak {

// What the process holds at one moment, each counted its own way so that one kind of leak cannot
// hide behind another: the kernel's handle table, the window manager, our owning types, the heap.
struct Counts {
    long handles = 0;
    long windows = 0;
    long owned = 0;
    long commitKb = 0;
    // The PIDLs alone (they are in `owned` too): the panes hold the most of them.
    long pidls = 0;
};
Counts Measure();
// The owning types one by one, for telling which of them grew.
std::string OwnedBreakdown();

// C:\windows\temp\folvane-soak: made the first time, reused after.
std::wstring FixtureRoot();

class Navigator {
public:
    explicit Navigator(shell_fixture::MainWindow& window);
    // One move, from the tree, the list or the location box in turn; throws when the panes end up
    // somewhere else than the move was meant to take them.
    void Step();
    long Steps() const noexcept { return m_steps; }

private:
    void Expect(const std::wstring& path) const;

    shell_fixture::MainWindow& m_window;
    std::wstring m_root;
    std::vector<std::wstring> m_top; // the folders just below the root
    long m_steps = 0;
};

} // namespace soak
