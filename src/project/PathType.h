#pragma once

// Operation type codes, stored as the records' "type". Code 15 is shared by
// the four-axis job and the rotary V relief (told apart by their keys).
namespace PathType {
inline constexpr int kPocket2D = 0;
inline constexpr int kContour2D = 1;
inline constexpr int kDrill2D = 2;
inline constexpr int kLaserImage = 3;
inline constexpr int kLaserVector = 4;
inline constexpr int kVCarve = 5;
inline constexpr int kRelief3D = 6;
inline constexpr int kPocket3D = 7;
inline constexpr int kContour3D = 8;
inline constexpr int kThread2D = 9;
inline constexpr int kDrill3D = 10;
inline constexpr int kRotationRelief = 11;
inline constexpr int kThread3D = 12;
inline constexpr int kChamfer2D = 13;
inline constexpr int kChamfer3D = 14;
inline constexpr int kRotation4D = 15;
inline constexpr int kVTool = 16;
inline constexpr int kTangentialCut = 17;
} // namespace PathType
