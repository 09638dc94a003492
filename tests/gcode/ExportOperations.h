#pragma once

// Operations for the export's tests: a project, tools, meshes and every kind of operation, and a
// job that records the progress and asks for a Stop.
#include "TestToolpaths.h"

#include <gcode/export/GcodeExport.h>
#include <platform/Job.h>

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace gcodetest {

extern const glm::vec3 kGrid;
// Laser image: a picture of two lines on a plane two pixels high, one pixel 0.5 mm.
extern const std::vector<std::string> kPicture;

gcode::ExportProject project(bool arcFitting);
gcode::ExportTool tool(std::int32_t number, const char *name);
gcode::ExportToolpath polyline(const TestPath &path);
// A milling operation at clearance height kSafeZ and retract height kStartZ.
constexpr float kSafeZ = 15.0f;
constexpr float kStartZ = 5.0f;
gcode::ExportOperation milling(std::int32_t type, const char *name,
                               std::vector<gcode::ExportTool> tools);
TestPath rotaryTurn();
TestPath knifePocket();
gcode::ExportToolpath imagePlane();
// Every kind of operation the export writes, in one program.
std::vector<gcode::ExportOperation> severalOperations();

// Records the export's progress and asks it to stop once it reported `after` times.
class StoppingJob : public JobContext
{
public:
    explicit StoppingJob(int after) : m_after(after) {}
    bool cancelled() const override { return m_after >= 0 && int(fractions.size()) >= m_after; }
    void progress(double fraction, const QString & = QString()) override
    {
        fractions.push_back(fraction);
    }
    std::vector<double> fractions;

private:
    int m_after;
};

} // namespace gcodetest
