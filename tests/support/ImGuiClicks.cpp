/*
 * Finds where ImGui menus and menu items lie and drives the cursor and mouse over them. The two
 * centre functions repeat ImGui's layout sums from the current style and font, so they need a live
 * context; a null point means not found. imguiHover and imguiClick move the real cursor and call
 * frame to let the interface react.
 */
#include "support/ImGuiClicks.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstring>

namespace fenrik::test {

QPoint imguiMenuCentre(const char *menu, std::initializer_list<const char *> menus)
{
    const ImGuiStyle &style = ImGui::GetStyle();
    float x = std::max(style.WindowPadding.x, style.ItemSpacing.x) + style.ItemSpacing.x * 0.5f;
    // The titles must come in the bar's order from the left. With spacing and padding 8 and widths
    // 30 and 40, x starts at 12, so the centres are 27 and 78.
    for (const char *name : menus) {
        const float w = ImGui::CalcTextSize(name).x;
        if (std::strcmp(name, menu) == 0)
            return QPoint(int(x + w / 2.0f), int(ImGui::GetFrameHeight() / 2.0f));
        x += w + style.ItemSpacing.x * 2.0f;
    }
    return {};
}

QPoint imguiMenuItemCentre(int row)
{
    ImGuiContext &g = *GImGui;
    // An opened popup has no window until a frame has drawn it.
    if (g.OpenPopupStack.empty() || !g.OpenPopupStack.back().Window)
        return {};
    const ImGuiWindow *popup = g.OpenPopupStack.back().Window;
    const ImGuiStyle &style = ImGui::GetStyle();
    // Rows count from 0 and are taken as plain items, one text line plus spacing apart.
    const float pitch = ImGui::GetFontSize() + style.ItemSpacing.y;
    return QPoint(int(popup->Pos.x + style.WindowPadding.x + 20.0f),
                  int(popup->Pos.y + style.WindowPadding.y + pitch * float(row) + ImGui::GetFontSize() / 2.0f));
}

void imguiHover(QWidget &view, QPoint at, const std::function<void()> &frame)
{
    QCursor::setPos(view.mapToGlobal(at));
    // The first frame sees the cursor arrive, the second runs with it resting there.
    frame();
    frame();
}

void imguiClick(QWidget &view, QPoint at, const std::function<void()> &frame,
                int framesAfterRelease)
{
    // One frame sees the cursor arrive; the press frame is a second one over the same spot, so
    // the item is hovered well before the release that activates it.
    QCursor::setPos(view.mapToGlobal(at));
    frame();
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    frame();
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &release);
    for (int i = 0; i < framesAfterRelease; ++i)
        frame();
}

} // namespace fenrik::test
