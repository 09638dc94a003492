#pragma once

class Paths;

// A block of an operation dialog that shows part of a record: the depth, the safe position,
// the tools, a strategy. The dialog tells it the operation type, loads the record into it and
// has it write its values back on Calculate. Records are not owned.
class PathParamSection
{
public:
    virtual ~PathParamSection() = default;
    virtual void setPathType(int type) = 0;
    virtual void loadPathParams(Paths *record) = 0;
    virtual void savePathParams(Paths *record) = 0;
};
