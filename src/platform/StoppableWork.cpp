#include "StoppableWork.h"

#include <utility>
#include <vector>

namespace {

// Stopped calls still running. Made at the first hand-over, so it is torn down before
// anything those calls had set up when they started (a thread pool made by their first use),
// and its joins run while that still stands.
class StoppedCalls
{
public:
    ~StoppedCalls()
    {
        std::vector<Entry> left;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            left.swap(m_entries);
        }
        for (Entry &e : left)
            if (e.worker.joinable())
                e.worker.join();
    }

    void add(std::thread worker, std::function<bool()> finished)
    {
        std::vector<Entry> ended;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_entries.begin(); it != m_entries.end();) {
                if (it->finished()) {
                    ended.push_back(std::move(*it));
                    it = m_entries.erase(it);
                } else {
                    ++it;
                }
            }
            m_entries.push_back({std::move(worker), std::move(finished)});
        }
        // Outside the lock: each has set its flag and is at most returning.
        for (Entry &e : ended)
            e.worker.join();
    }

private:
    struct Entry
    {
        std::thread worker;
        std::function<bool()> finished;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

struct Probe
{
    std::mutex mutex;
    std::function<void(const char *)> run;
};

Probe &probe()
{
    static Probe p;
    return p;
}

} // namespace

void keepUntilEnded(std::thread worker, std::function<bool()> finished)
{
    static StoppedCalls calls;
    calls.add(std::move(worker), std::move(finished));
}

void setStoppableProbeForTest(std::function<void(const char *call)> run)
{
    Probe &p = probe();
    const std::lock_guard<std::mutex> lock(p.mutex);
    p.run = std::move(run);
}

void probeStoppableCall(const char *call)
{
    std::function<void(const char *)> run;
    {
        Probe &p = probe();
        const std::lock_guard<std::mutex> lock(p.mutex);
        run = p.run;
    }
    if (run)
        run(call);
}
