/*
 * Keeps one queue, made on first use and again after release(), and runs its actions in batches.
 */
#include "DiagnosticActionQueue.h"

#include <memory>

namespace {

std::unique_ptr<DiagnosticActionQueue> &holder()
{
    static std::unique_ptr<DiagnosticActionQueue> queue;
    return queue;
}

} // namespace

DiagnosticActionQueue &DiagnosticActionQueue::instance()
{
    if (!holder())
        holder() = std::make_unique<DiagnosticActionQueue>();
    return *holder();
}

void DiagnosticActionQueue::release() { holder().reset(); }

void DiagnosticActionQueue::append(Action action) { actions.push_back(std::move(action)); }

void DiagnosticActionQueue::runPending()
{
    // Swapping first keeps the loop's iterators valid when an action appends to the queue.
    std::vector<Action> taken;
    taken.swap(actions);
    for (Action &action : taken)
        action();
}
