// A few threads of one operation that copy small files side by side: the issue measured 2 to 4 such
// threads under Wine at 0.5 to 0.6 of one thread's time for 2,000 small files (8: 0.9).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
public:
    explicit WorkerPool(unsigned workers);
    ~WorkerPool(); // waits for what was handed in, then ends the threads
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The task must not throw.
    void Submit(std::function<void()> task);
    // Waits until every task handed in so far is done.
    void Drain();

private:
    void Work();

    std::mutex m_lock;
    std::condition_variable m_work, m_idle;
    std::deque<std::function<void()>> m_tasks;
    unsigned m_running = 0;
    bool m_ending = false;
    std::vector<std::thread> m_threads;
};
