#include "commands/transfer/file_copy.h"

#include "commands/transfer/transfer_faults.h"
#include "core/file_system_path.h"
#include "handles.h"
#include "under_wine.h"

#include <memory>

namespace {

struct CopyState {
    const std::wstring& source;
    TransferControl* control;
    const std::function<void(uint64_t)>* onBytes;
    uint64_t reported = 0;
    DWORD fault = 0;
};

DWORD CALLBACK CopyProgress(LARGE_INTEGER, LARGE_INTEGER transferred, LARGE_INTEGER, LARGE_INTEGER, DWORD,
                            DWORD, HANDLE, HANDLE, LPVOID data) {
    auto* state = static_cast<CopyState*>(data);
    const uint64_t now = uint64_t(transferred.QuadPart);
    if (now > state->reported) {
        (*state->onBytes)(now - state->reported);
        state->reported = now;
        if ((state->fault = TransferFault(TransferCall::CopyBlock, state->source))) return PROGRESS_CANCEL;
    }
    return state->control->Proceed() ? PROGRESS_CONTINUE : PROGRESS_CANCEL;
}

// The copy in blocks of our own, for Wine's CopyFileExW, which never calls its progress routine nor
// reads its cancel flag (tests/wine/copy_file_progress.cpp). What CopyFileW keeps is kept: the data,
// the time last written and the attributes.
DWORD CopyInBlocks(const std::wstring& source, const std::wstring& target, TransferControl& control,
                   const std::function<void(uint64_t)>& onBytes) {
    handles::unique_hfile from = handles::adopt_file(
        CreateFileW(ExactPath(source).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!from) return GetLastError();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(from.get(), &info)) return GetLastError();
    handles::unique_hfile to = handles::adopt_file(CreateFileW(
        ExactPath(target).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!to) return GetLastError();
    DWORD error = 0;
    // Blocks of 64 KiB, as Wine's own copy reads: 1 GiB took 0.41-0.45 s so, against 0.43-0.49 s for
    // CopyFileW, and 0.9-3.5 s in blocks of 1 MiB (0.6-0.9 s of 4 MiB) in the same runs.
    constexpr DWORD kBlock = 64 << 10;
    std::unique_ptr<char[]> block(new char[kBlock]);
    for (;;) {
        if (!control.Proceed()) {
            error = ERROR_REQUEST_ABORTED;
            break;
        }
        DWORD read = 0, written = 0;
        if (!ReadFile(from.get(), block.get(), kBlock, &read, nullptr)) {
            error = GetLastError();
            break;
        }
        if (read && (!WriteFile(to.get(), block.get(), read, &written, nullptr) || written != read)) {
            error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
            break;
        }
        onBytes(read);
        if ((error = TransferFault(TransferCall::CopyBlock, source))) break;
        if (read < kBlock) break;
    }
    if (!error && !SetFileTime(to.get(), nullptr, nullptr, &info.ftLastWriteTime)) error = GetLastError();
    to.reset();
    if (!error &&
        !SetFileAttributesW(ExactPath(target).c_str(), info.dwFileAttributes & ~FILE_ATTRIBUTE_DIRECTORY))
        error = GetLastError();
    if (error) RemoveFile(target);
    return error;
}

} // namespace

DWORD RemoveFile(const std::wstring& path) {
    const std::wstring exact = ExactPath(path);
    const DWORD attributes = GetFileAttributesW(exact.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
        SetFileAttributesW(exact.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return DeleteFileW(exact.c_str()) ? 0 : GetLastError();
}

DWORD CopyWholeFile(const std::wstring& source, const std::wstring& target, uint64_t size,
                    TransferControl& control, const std::function<void(uint64_t)>& onBytes) {
    if (const DWORD fault = TransferFault(TransferCall::CopyFile, source)) return fault;
    if (size >= kBigFile && RunningUnderWine()) return CopyInBlocks(source, target, control, onBytes);
    CopyState state{source, &control, &onBytes};
    if (CopyFileExW(ExactPath(source).c_str(), ExactPath(target).c_str(), CopyProgress, &state,
                    control.CancelFlag(), COPY_FILE_FAIL_IF_EXISTS)) {
        // The routine is not called for an empty file, nor at all under Wine.
        if (size > state.reported) onBytes(size - state.reported);
        return 0;
    }
    const DWORD error = state.fault ? state.fault : GetLastError();
    // A target there before was never ours; one the copy began is removed, whole or not.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) RemoveFile(target);
    return control.Cancelled() && !state.fault ? ERROR_REQUEST_ABORTED : error;
}
