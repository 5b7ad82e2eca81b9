/*
 * Keeps one process-wide fault hook in a function-local static. SetShellFault sets or clears it,
 * and ShellFault and ShellFaultsSet read it.
 */
#include "core/shell_faults.h"

namespace {
std::function<HRESULT(ShellCall, const std::wstring&)>& Hook() {
    static std::function<HRESULT(ShellCall, const std::wstring&)> hook;
    return hook;
}
} // namespace

void SetShellFault(std::function<HRESULT(ShellCall, const std::wstring& item)> hook) {
    Hook() = std::move(hook);
}

HRESULT ShellFault(ShellCall call, const std::wstring& item) { return Hook() ? Hook()(call, item) : S_OK; }

bool ShellFaultsSet() noexcept { return bool(Hook()); }
