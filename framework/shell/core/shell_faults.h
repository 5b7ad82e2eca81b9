// A seam for tests: a hook that can make the shell calls the panes depend on fail, so that what a
// user sees when a drive is not ready or access is denied can be checked without such a drive.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

enum class ShellCall { Enumerate, Name, Bind, Attributes, ContextMenu, MakeFolder };

// Null removes the hook. The hook gets the call and the item's name (a path where there is one).
void SetShellFault(std::function<HRESULT(ShellCall, const std::wstring& item)> hook);
// S_OK when no hook is set; otherwise what the hook says for this call.
HRESULT ShellFault(ShellCall call, const std::wstring& item);
// Whether a hook is set: the item's name is only worked out for a hook that may look at it.
bool ShellFaultsSet() noexcept;
