#pragma once

#include <glm/vec3.hpp>

#include <string>
#include <vector>

namespace gcode {

// One command of an image-engraving program, rendered as G-code lines. Numbers print in the
// shortest form that reads back as the same float, with a dot in any locale.
class GCodeObject
{
public:
    explicit GCodeObject(glm::vec3 position = glm::vec3(0.0f)) : point(position) {}
    virtual ~GCodeObject() = default;

    virtual std::string toGcode() const = 0;

    float feed = 100.0f;
    glm::vec3 point;          // target of the command
    glm::vec3 previous{0.0f}; // the command before's target, set by GCodeProgram::toText
};

// Absolute mm in the XY plane, laser off, rapid to the position at the feed.
class GImageCodeStart : public GCodeObject
{
public:
    using GCodeObject::GCodeObject;
    std::string toGcode() const override;
};

// Laser off, rapid to the position.
class GImageCodeMove : public GCodeObject
{
public:
    using GCodeObject::GCodeObject;
    std::string toGcode() const override;
};

// Laser on, burning along a straight line to the position.
class GImageCodeLaserON : public GCodeObject
{
public:
    using GCodeObject::GCodeObject;
    std::string toGcode() const override;
};

// Laser off, straight feed move to the position.
class GImageCodeLaserOff : public GCodeObject
{
public:
    using GCodeObject::GCodeObject;
    std::string toGcode() const override;
};

// Laser off, program end.
class GImageCodeEnd : public GCodeObject
{
public:
    GImageCodeEnd() = default;
    std::string toGcode() const override;
};

// A circular move to the position about previous + (i, j).
class GCodeArc : public GCodeObject
{
public:
    using GCodeObject::GCodeObject;
    std::string toGcode() const override;

    bool clockwise = false;
    float i = 0.0f;
    float j = 0.0f;
};

// Straight moves through the points: rapid, or fed at the feed.
class GCodePolyline : public GCodeObject
{
public:
    using GCodeObject::GCodeObject;
    std::string toGcode() const override;

    std::vector<glm::vec3> points;
    bool rapid = false;
};

// Absolute mm, then a rapid to the position at the feed.
class GCodeHeader : public GCodeObject
{
public:
    using GCodeObject::GCodeObject;
    std::string toGcode() const override;
};

} // namespace gcode
