#include "commands/transfer/transfer_faults.h"

#include <mutex>

namespace {
std::mutex& HookLock() {
    static std::mutex lock;
    return lock;
}
std::function<DWORD(TransferCall, const std::wstring&)>& Hook() {
    static std::function<DWORD(TransferCall, const std::wstring&)> hook;
    return hook;
}
} // namespace

void SetTransferFault(std::function<DWORD(TransferCall, const std::wstring& path)> hook) {
    std::lock_guard<std::mutex> held(HookLock());
    Hook() = std::move(hook);
}

DWORD TransferFault(TransferCall call, const std::wstring& path) {
    std::function<DWORD(TransferCall, const std::wstring&)> hook;
    {
        std::lock_guard<std::mutex> held(HookLock());
        if (!Hook()) return 0;
        hook = Hook();
    }
    return hook(call, path);
}
