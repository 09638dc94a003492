#pragma once

#include <deque>
#include <functional>
#include <memory>

class Command;
class ProjectModels;

// Done and undone commands, each list bounded by its limit: an insertion
// that brings a list to its limit drops the oldest entry, so a list holds
// at most limit - 1 commands. GUI thread.
class CommandStack
{
public:
    CommandStack();
    ~CommandStack();
    CommandStack(const CommandStack &) = delete;
    CommandStack &operator=(const CommandStack &) = delete;

    // The process-wide stack, made on the first call.
    static CommandStack *instance();
    // A scene's own stack when it has one, else the process-wide stack.
    static CommandStack *orShared(CommandStack *own) { return own ? own : instance(); }

    // Runs (except a TransCommand, whose creator already moved the meshes)
    // and records the command, drops every undone command and marks the
    // project modified. Null does nothing.
    void push(std::unique_ptr<Command> command);
    void undo();
    void redo();
    void clear();

    std::deque<std::unique_ptr<Command>> redoList;
    int redoLimit = 10;
    std::deque<std::unique_ptr<Command>> undoList;
    int undoLimit = 10;
    // Told of every recorded push; may be null.
    ProjectModels *projectModels = nullptr;
    // Called after every push, undo and redo that ran a command: the scene has changed. May be
    // empty.
    std::function<void()> changed;
};
