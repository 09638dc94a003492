#pragma once

// A slot as wide as its mill is cut in one pass along its centre line: the line read from the
// slot's outline loop (a hidden loop mesh in world millimetres) as a hidden open line mesh of its
// own, "pcb-slot:<loop id>", made again from the loop after a reopening. GUI thread.

#include <string>

class Scene;

// The centre line of the loop when it is a straight slot (two half circles joined by parallel
// sides) whose width is width within 0.05 mm (any width when width is not above 0); its id, or
// empty when the loop is no such slot.
std::string pcbSlotCentreLineMesh(const std::string &loopId, double width, Scene *scene);
bool parsePcbSlotCentreId(const std::string &id, std::string &loopId);
