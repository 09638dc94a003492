#pragma once

#include <gcode/fouraxis/FourAxisPipeline.h>

#include <cstdint>

// The four-axis pipeline of the workbench's rotary window: rough, middle and finish passes of
// the height-map generator's rotary grid about the A axis, the line along X through the
// centre of the model's Y-Z extent. Every stage starts and ends at the safe radius, so the
// stages combine without A shifts. Keeps no state between calls: any thread.
namespace workbench {

// Rotary window tool types ("Flat end", "Ball nose", "Tapered ball nose", "Tapered flat
// end") as the tool library's type codes.
std::int32_t toolpath4DLibraryToolType(int panelToolType);

class RotaryPassPipeline : public FourAxisPipeline
{
public:
    FourAxisPipelineResult runFourAxisPipeline(FourAxisPipelineParams params) override;
    std::string combineFourAxisPrograms(const std::vector<FourAxisStageProgram> &stages,
                                        const FourAxisHandoffCheck &check) override;
};

} // namespace workbench
