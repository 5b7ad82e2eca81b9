/*
 * Holds one failure raised where it cannot be shown, posts a private message, and rethrows it when
 * the window procedure receives that message.
 */
#include "deferred_report.h"

#include <utility>

namespace {
const UINT kReportPosted = WM_APP + 30;
}

void DeferredReport::Defer(HWND window, std::exception_ptr failure) {
    if (m_failure || !failure) return;
    m_failure = std::move(failure);
    // If the post fails, the failure is dropped, so a later Defer can keep another.
    if (!PostMessageW(window, kReportPosted, 0, 0)) m_failure = nullptr;
}

bool DeferredReport::Deliver(UINT message) {
    if (message != kReportPosted) return false;
    if (std::exception_ptr failure = std::exchange(m_failure, nullptr)) std::rethrow_exception(failure);
    return true;
}
