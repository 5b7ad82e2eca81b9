#include "commands/transfer/transfer_faults.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex& HookLock() {
    static std::mutex lock;
    return lock;
}
// Looked at before the lock: the engine asks for every file, and a hook is set only by tests.
std::atomic<bool> hookSet{false};

std::function<DWORD(TransferCall, const std::wstring&)>& Hook() {
    static std::function<DWORD(TransferCall, const std::wstring&)> hook;
    return hook;
}
} // namespace

void SetTransferFault(std::function<DWORD(TransferCall, const std::wstring& path)> hook) {
    std::lock_guard<std::mutex> held(HookLock());
    hookSet = bool(hook);
    Hook() = std::move(hook);
}

DWORD TransferFault(TransferCall call, const std::wstring& path) {
    if (!hookSet) return 0;
    std::function<DWORD(TransferCall, const std::wstring&)> hook;
    {
        std::lock_guard<std::mutex> held(HookLock());
        if (!Hook()) return 0;
        hook = Hook();
    }
    return hook(call, path);
}
