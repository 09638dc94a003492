/*
 * Gives the shared window wrapper its QWindow form, adding nothing but the constructor.
 */
#pragma once

#include "WrappedWindow.h"

namespace QtImGui {

class QWindowWindowWrapper final : public WrappedWindow<QWindow>
{
public:
    using WrappedWindow::WrappedWindow;
};

} // namespace QtImGui
