/*
 * Holds a program's commands and joins their texts, linking each to the one before at rendering
 * time.
 */
#include "GCodeProgram.h"

namespace gcode {

void GCodeProgram::add(std::unique_ptr<GCodeObject> command)
{
    if (!command)
        return;
    if (dynamic_cast<const GImageCodeStart *>(command.get()))
        m_commands.clear();
    m_commands.push_back(std::move(command));
}

void GCodeProgram::clear()
{
    m_commands.clear();
}

std::string GCodeProgram::toText()
{
    std::string text;
    glm::vec3 previous(0.0f);
    for (const auto &command : m_commands) {
        // Must be set before toGcode, so that the command can use it while rendering.
        command->previous = previous;
        text += command->toGcode();
        previous = command->point;
    }
    return text;
}

} // namespace gcode
