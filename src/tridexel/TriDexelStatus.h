#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tridexel {

// What a tri-dexel simulation shows its readers; a copy taken under the session lock.
struct TriDexelStatus
{
    bool loading = false;
    bool loaded = false;
    bool running = false;
    bool failed = false;
    // Computed in every copy: loaded, not running, and a step or publication still owed.
    bool busy = false;
    std::uint64_t currentMove = 0;
    std::uint64_t moveCount = 0;
    std::uint64_t sourceLine = 0;
    double lineFraction = 0;
    double elapsedSeconds = 0;
    std::string text = "Ready";
    bool cutterVisible = false;
    bool cutterIsBall = false;
    bool cutterIsTapered = false;
    bool cutterTaperFromCorner = false;
    bool cutterCuts = false;
    std::uint32_t cutterToolNumber = 0;
    float cutterDiameter = 0;
    float cutterFluteLength = 0;
    float cutterHolderDiameter = 0;
    float cutterShoulderLength = 0;
    float cutterTipDiameter = 0;
    // Degrees.
    float cutterTaperHalfAngle = 0;
    std::array<float, 3> cutterPosition{};
    std::array<float, 3> stockMin{};
    std::array<float, 3> stockMax{};
    // Unit quaternion w, x, y, z.
    std::array<float, 4> cutterRotation{1, 0, 0, 0};
    // Column-major, stock frame to scene.
    std::array<float, 16> displayTransform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

} // namespace tridexel
