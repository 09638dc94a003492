#pragma once

// The chooser options a choose-objects button carries as dynamic properties; an unset
// property reads as false.

namespace SelectionKeys {

inline constexpr const char *kCustomThreadWallChoose = "fenrikCustomThreadWallChoose";
inline constexpr const char *kPocketSameBoundsSize = "fenrikPocketSameBoundsSize";
inline constexpr const char *kPocketSameBoundsCenterZ = "fenrikPocketSameBoundsCenterZ";
inline constexpr const char *kSchemePocketFinishing = "fenrikSchemePocketFinishing";

} // namespace SelectionKeys
