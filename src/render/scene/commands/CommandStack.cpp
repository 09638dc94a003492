/*
 * Commands move between two deques whose front is the newest entry: push and redo insert into the
 * undo list, undo into the redo list. While a command runs from undo or redo it is in neither
 * list, and the local pointer owns it.
 */
#include "CommandStack.h"

#include "Command.h"
#include "TransCommand.h"

#include "../ProjectModels.h"

#include <cstdio>

namespace {

void boundedInsert(std::deque<std::unique_ptr<Command>> &list, std::unique_ptr<Command> command,
                   int limit)
{
    list.push_front(std::move(command));
    // With a limit of 10 the tenth insertion leaves nine; with a limit of 1 the new command itself
    // is dropped.
    if (static_cast<int>(list.size()) >= limit)
        list.pop_back();
}

} // namespace

CommandStack::CommandStack() = default;
CommandStack::~CommandStack() = default;

CommandStack *CommandStack::instance()
{
    static CommandStack stack;
    return &stack;
}

void CommandStack::push(std::unique_ptr<Command> command)
{
    if (!command)
        return;
    std::printf("Add Command %s\n", command->name.c_str());
    std::fflush(stdout);
    if (!dynamic_cast<TransCommand *>(command.get()))
        command->redo();
    redoList.clear();
    boundedInsert(undoList, std::move(command), undoLimit);
    if (projectModels)
        projectModels->setProjectModified(true);
    if (changed)
        changed();
}

void CommandStack::undo()
{
    if (undoList.empty())
        return;
    std::unique_ptr<Command> command = std::move(undoList.front());
    undoList.pop_front();
    command->undo();
    boundedInsert(redoList, std::move(command), redoLimit);
    if (changed)
        changed();
}

void CommandStack::redo()
{
    if (redoList.empty())
        return;
    std::unique_ptr<Command> command = std::move(redoList.front());
    redoList.pop_front();
    command->redo();
    boundedInsert(undoList, std::move(command), undoLimit);
    if (changed)
        changed();
}

// Destroys the held commands without running them and without calling changed.
void CommandStack::clear()
{
    redoList.clear();
    undoList.clear();
}
