#pragma once

// Shared by the setting rows and the section titles between them.
namespace SettingRows {

// Height bounds of a row's title label.
constexpr int kTitleMinHeight = 16;
constexpr int kTitleMaxHeight = 20;

} // namespace SettingRows
