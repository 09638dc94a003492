/*
 * Draws the panel's simulation controls as an immediate-mode window, rebuilt from the panel's
 * current state on every call. The window keeps no state of its own: labels, ticks and slider
 * positions are read from the SimulationControls passed in, and a click or drag changes only a
 * local copy. That new value is captured and handed to a queued call, which runs from the Qt event
 * loop after drawing has returned. A later frame then shows the result by reading the panel again.
 */
#include "SimulationControlsWindow.h"

#include "SimulationControls.h"

#include <QMetaObject>
#include <QPointer>

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr char kWindowTitle[] = "Controls";

// The panel's operations open dialogs and touch the simulation view's context: never inside
// the 3D view's painting.
void later(SimulationControls &controls, std::function<void(SimulationControls &)> action)
{
    // The pointer turns null once the widget is destroyed, so a call still waiting in the queue
    // does not touch a dead panel.
    QPointer<SimulationControls> target(&controls);
    QMetaObject::invokeMethod(
        &controls,
        [target, action = std::move(action)] {
            if (target)
                action(*target);
        },
        Qt::QueuedConnection);
}

// All, None and one box per number, as many a row as the panel's section has.
void filterSection(SimulationControls &controls, bool tools)
{
    // A reference to the panel's own map, not a copy. The loops below can walk it because the
    // clicks that change it are queued rather than run here.
    const std::map<std::int32_t, bool> &filter =
        tools ? controls.toolFilter() : controls.toolpathFilter();
    if (filter.empty()) {
        ImGui::TextDisabled(tools ? "Toolpath Tools: no tools loaded"
                                  : "Toolpaths: no toolpath numbers loaded");
        return;
    }
    ImGui::TextUnformatted(tools ? "Toolpath Tools" : "Toolpaths");
    // Both start true and are narrowed per entry: with T1 drawn and T2 hidden, both end false and
    // neither box is ticked. An empty map would leave both true, but it has returned above.
    bool every = true;
    bool none = true;
    for (const auto &entry : filter) {
        every = every && entry.second;
        none = none && !entry.second;
    }
    // ImGui derives a widget's identity from its label and hides what follows "##". Without the
    // suffix the two sections' boxes in this window would share one identity.
    if (ImGui::Checkbox(tools ? "All" : "All##Toolpaths", &every))
        later(controls, [tools, every](SimulationControls &c) { c.setFilterAll(tools, every); });
    ImGui::SameLine();
    // The value is inverted: ticking None gives none = true and sends false, hiding every entry;
    // unticking it sends true.
    if (ImGui::Checkbox(tools ? "None" : "None##Toolpaths", &none))
        later(controls, [tools, none](SimulationControls &c) { c.setFilterAll(tools, !none); });
    const int perRow =
        tools ? SimulationControls::kToolsPerRow : SimulationControls::kToolpathsPerRow;
    int place = 0;
    for (const auto &entry : filter) {
        // With six a row, places 0 and 6 start a new line, so a seventh tool opens the second row.
        if (place % perRow != 0)
            ImGui::SameLine();
        ++place;
        const std::int32_t number = entry.first;
        bool on = entry.second;
        const std::string label =
            (tools ? "T" : "toolpath ") + std::to_string(number);
        if (ImGui::Checkbox(label.c_str(), &on))
            later(controls, [tools, number, on](SimulationControls &c) {
                c.setFilterEntry(tools, number, on);
            });
    }
}

void lightingSection(SimulationControls &controls)
{
    ImGui::Separator();
    ImGui::TextUnformatted("Volume Lighting");
    float direction[3] = {controls.lightValue(0), controls.lightValue(1), controls.lightValue(2)};
    // The three direction sliders share the range of slider 0, and moving one sends all three
    // values.
    if (ImGui::SliderFloat3("Global Light Dir", direction, SimulationControls::lightLow(0),
                            SimulationControls::lightHigh(0), "%.2f"))
        later(controls, [direction0 = direction[0], direction1 = direction[1],
                         direction2 = direction[2]](SimulationControls &c) {
            c.setLightValue(0, direction0);
            c.setLightValue(1, direction1);
            c.setLightValue(2, direction2);
        });
    const char *const labels[] = {"Global Light Intensity", "Fill Light Intensity",
                                  "Ambient Intensity", "Wrap Diffuse"};
    for (int i = 0; i < 4; ++i) {
        // Sliders 0 to 2 are the direction, so "Wrap Diffuse" at i = 3 is slider 6, the last.
        const int slider = 3 + i;
        float value = controls.lightValue(slider);
        if (ImGui::SliderFloat(labels[i], &value, SimulationControls::lightLow(slider),
                               SimulationControls::lightHigh(slider), "%.2f"))
            later(controls,
                  [slider, value](SimulationControls &c) { c.setLightValue(slider, value); });
    }
}

} // namespace

void drawSimulationControlsWindow(SimulationControls &controls)
{
    if (!ImGui::GetCurrentContext() || !controls.showSimulationControls())
        return;
    // Below the workbench's menu bar.
    ImGui::SetNextWindowPos(ImVec2(20.0f, 40.0f), ImGuiCond_FirstUseEver);
    // Wide enough for the lighting sliders' labels, tall enough for a few rows of filter boxes;
    // more scroll.
    ImGui::SetNextWindowSize(ImVec2(500.0f, 560.0f), ImGuiCond_FirstUseEver);
    bool open = true;
    if (ImGui::Begin(kWindowTitle, &open)) {
        if (ImGui::Button("1. Select NC File"))
            later(controls, [](SimulationControls &c) { c.selectNcFile(); });
        if (ImGui::Button("2. Start Milling"))
            later(controls, [](SimulationControls &c) { c.startMilling(); });
        if (ImGui::Button(controls.showToolpath() ? "Hide Toolpath" : "Show Toolpath"))
            later(controls, [](SimulationControls &c) { c.toggleToolpath(); });
        if (ImGui::Button(controls.showMaterial() ? "Hide Dexel View" : "Show Dexel View"))
            later(controls, [](SimulationControls &c) { c.toggleDexelView(); });
        if (ImGui::Button(controls.pauseToggleResumes() ? "Resume Milling" : "Pause Milling"))
            later(controls, [](SimulationControls &c) { c.togglePause(); });
        filterSection(controls, true);
        filterSection(controls, false);
        bool only = controls.onlyTraversed();
        if (ImGui::Checkbox("Only traversed toolpath", &only))
            later(controls, [only](SimulationControls &c) { c.setOnlyTraversed(only); });
        const std::string file = controls.selectedFile().toStdString();
        ImGui::TextWrapped("Selected file: %s", file.empty() ? "<none>" : file.c_str());
        ImGui::TextWrapped("Status: %s", controls.statusSourceText().c_str());
        int speed = controls.speedPreset();
        if (ImGui::Combo("Speed", &speed, SimulationControls::kSpeedPresetNames,
                         IM_ARRAYSIZE(SimulationControls::kSpeedPresetNames)))
            later(controls, [speed](SimulationControls &c) { c.setSpeedPreset(speed); });
        lightingSection(controls);
    }
    // Needed even when Begin returned false, as it does for a collapsed window.
    ImGui::End();
    if (!open)
        later(controls, [](SimulationControls &c) { c.setShowSimulationControls(false); });
}
