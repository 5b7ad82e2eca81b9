/*
 * A fixed set of threads takes tasks from one queue under one mutex. Submit wakes one worker;
 * Drain waits until the queue is empty and no task runs; the destructor drains, sets the ending
 * flag, wakes every worker and joins them.
 */
#include "commands/transfer/worker_pool.h"

WorkerPool::WorkerPool(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i) m_threads.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
    Drain();
    {
        std::lock_guard<std::mutex> held(m_lock);
        m_ending = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void WorkerPool::Submit(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> held(m_lock);
        m_tasks.push_back(std::move(task));
    }
    m_work.notify_one();
}

void WorkerPool::Drain() {
    std::unique_lock<std::mutex> held(m_lock);
    m_idle.wait(held, [this] { return m_tasks.empty() && m_running == 0; });
}

void WorkerPool::Work() {
    std::unique_lock<std::mutex> held(m_lock);
    for (;;) {
        m_work.wait(held, [this] { return m_ending || !m_tasks.empty(); });
        // A worker leaves only once ending is set and the queue is empty, so no task handed in is
        // dropped.
        if (m_tasks.empty()) return; // ending, and nothing left
        std::function<void()> task = std::move(m_tasks.front());
        m_tasks.pop_front();
        ++m_running;
        // The lock is let go while the task runs, so other workers and Submit are not held up.
        held.unlock();
        task();
        held.lock();
        --m_running;
        // Only the last task to finish with nothing queued wakes Drain.
        if (m_tasks.empty() && m_running == 0) m_idle.notify_all();
    }
}
