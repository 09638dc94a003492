#include "Toolpath4DPanel.h"

#include "DiagnosticWorkbench.h"

#include <project/DesignItem.h>

#include <imgui.h>

namespace workbench {

namespace {

constexpr char kOperationPrefix[] = "toolpath4d:";
constexpr const char *kStageNames[kToolpath4DStages] = {"Rough", "Middle", "Finish"};
const char *const kPlainTools[] = {"Flat end", "Ball nose"};
const char *const kFinishTools[] = {"Flat end", "Ball nose", "Tapered ball nose", "Tapered flat end"};
const ImVec4 kErrorColour(1.0f, 0.45f, 0.35f, 1.0f);
const ImVec4 kNormalColour(0.45f, 1.0f, 0.55f, 1.0f);

} // namespace

Toolpath4DPanelState &toolpath4DPanel()
{
    static Toolpath4DPanelState state;
    return state;
}

bool isTaperedFinishTool(int finishToolType) { return finishToolType == 2 || finishToolType == 3; }

bool toolpath4DInputsValid(const Toolpath4DPanelState &s)
{
    if (!(s.roughDiameter > 0.0f && s.middleDiameter > 0.0f && s.finishTipDiameter > 0.0f &&
          s.roughDiameter >= s.middleDiameter))
        return false;
    if (!isTaperedFinishTool(s.finishToolType))
        return true;
    return s.finishTipDiameter <= s.finishShankDiameter && s.finishIncludedAngle > 0.0f &&
           s.finishIncludedAngle < 180.0f;
}

std::string toolpath4DOperationId(const DesignItem *item, int stage)
{
    if (!item || stage < 0 || stage >= kToolpath4DStages)
        return {};
    const std::string uuid = item->getUuid();
    return kOperationPrefix + (uuid.empty() ? std::to_string(item->getId()) : uuid) + ":" + kStageNames[stage];
}

void drawToolpath4DPanel()
{
    bool &open = settings().toolpath4DWindow;
    if (!open)
        return;
    Toolpath4DPanelState &s = toolpath4DPanel();
    ImGui::SetNextWindowSize(ImVec2(560.0f, 360.0f), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Toolpath4D", &open)) {
        ImGui::TextUnformatted("Input: currently selected model");
        // Room for the longest label beside the fields.
        ImGui::PushItemWidth(-(ImGui::CalcTextSize("Finish included angle (deg)").x +
                               ImGui::GetStyle().ItemInnerSpacing.x * 2.0f));
        ImGui::Combo("Rough tool type", &s.roughToolType, kPlainTools, IM_ARRAYSIZE(kPlainTools));
        ImGui::InputFloat("Rough tool diameter (mm)", &s.roughDiameter, 0.1f, 0.5f, "%.2f");
        ImGui::Combo("Middle tool type", &s.middleToolType, kPlainTools, IM_ARRAYSIZE(kPlainTools));
        ImGui::InputFloat("Middle tool diameter (mm)", &s.middleDiameter, 0.1f, 0.5f, "%.2f");
        ImGui::Combo("Finish tool type", &s.finishToolType, kFinishTools, IM_ARRAYSIZE(kFinishTools));
        ImGui::InputFloat("Finish tip diameter (mm)", &s.finishTipDiameter, 0.05f, 0.1f, "%.3f");
        if (isTaperedFinishTool(s.finishToolType)) {
            ImGui::InputFloat("Finish shank diameter (mm)", &s.finishShankDiameter, 0.1f, 0.5f, "%.3f");
            ImGui::InputFloat("Finish included angle (deg)", &s.finishIncludedAngle, 1.0f, 5.0f, "%.1f");
        }
        ImGui::PopItemWidth();
        for (int stage = 0; stage < kToolpath4DStages; ++stage) {
            if (stage > 0)
                ImGui::SameLine();
            const std::string label = std::string("Show ") + kStageNames[stage];
            bool visible = s.stageVisible[std::size_t(stage)];
            if (ImGui::Checkbox(label.c_str(), &visible))
                s.stageVisible[std::size_t(stage)] = visible;
        }
        if (!toolpath4DInputsValid(s))
            ImGui::TextColored(kErrorColour, "Check tool diameters and tapered-tool angle.");
        if (!s.message.empty())
            ImGui::TextColored(s.messageIsError ? kErrorColour : kNormalColour, "%s", s.message.c_str());
    }
    ImGui::End();
}

} // namespace workbench
