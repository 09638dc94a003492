#pragma once

#include <monitor/MachineRecognition.h>

#include <functional>

namespace fenrik::sf {
struct SceneRequest;
struct SceneResult;
} // namespace fenrik::sf

// One camera-based workpiece recognition: two frames at the two calibrated table positions
// and the machine camera's two calibration documents, as files or as texts (the input record
// lives with the panel that fills it).

// Never throws: a failure is the result's error text. Safe from any thread; the detector
// calls of concurrent runs are serialised.
MachineRecognitionResult runWorkpieceRecognition(const MachineRecognitionInput &input);

// The detection library's entry as the run calls it; tests put in answers of their own.
using SceneDetector = std::function<fenrik::sf::SceneResult(const fenrik::sf::SceneRequest &)>;
MachineRecognitionResult runWorkpieceRecognition(const MachineRecognitionInput &input, const SceneDetector &detect);

// The panel's handle on the runner: the calibration gate and the run itself.
MachineRecognitionEngine workpieceRecognitionEngine();
