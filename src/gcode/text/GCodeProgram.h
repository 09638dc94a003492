#pragma once

#include "GCodeObject.h"

#include <memory>
#include <string>
#include <vector>

namespace gcode {

// An ordered, owning list of image-engraving commands. One thread at a time.
class GCodeProgram
{
public:
    // Appends the command; a GImageCodeStart first drops every command held, so a start always
    // begins the program. A null command is ignored.
    void add(std::unique_ptr<GCodeObject> command);
    void clear();
    // Each command's text in order, after giving it the target of the command before it
    // ((0, 0, 0) for the first).
    std::string toText();

    const std::vector<std::unique_ptr<GCodeObject>> &commands() const { return m_commands; }

private:
    std::vector<std::unique_ptr<GCodeObject>> m_commands;
};

} // namespace gcode
