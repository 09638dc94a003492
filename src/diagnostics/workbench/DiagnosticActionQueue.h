#pragma once

#include <functional>
#include <vector>

// The workbench's deferred actions: menu items append, and the frame drains
// the queue once after the workbench windows are drawn, outside any Dear
// ImGui window, so an action may open dialogs or change the scene. GUI
// thread only.
class DiagnosticActionQueue
{
public:
    using Action = std::function<void()>;

    static DiagnosticActionQueue &instance();
    // Destroys the queue and the actions still in it without running them.
    static void release();

    void append(Action action);
    // Runs the actions queued so far in order; those they append wait for
    // the next drain.
    void runPending();
    bool empty() const { return actions.empty(); }

private:
    std::vector<Action> actions;
};
