/*
 * Gives the shared window wrapper its QWidget form, adding nothing but the constructor.
 */
#pragma once

#include "WrappedWindow.h"

namespace QtImGui {

class QWidgetWindowWrapper final : public WrappedWindow<QWidget>
{
public:
    using WrappedWindow::WrappedWindow;
};

} // namespace QtImGui
