#pragma once

// What the parts of the alignment controller share: the board sides as numbers, which
// sources a side's step takes, the stock's frame the pins stand in and the keeper of the
// pins' toolpath lists. GUI thread only.

#include <pcb/PcbPinToolpathTracker.h>
#include <pcb/PcbRegistrationPinLayout.h>
#include <project/PcbProjectState.h>

#include <QObject>

class ProjectManager;

namespace workarea::alignment {

inline constexpr int kTop = static_cast<int>(PcbSide::Top);
inline constexpr int kBottom = static_cast<int>(PcbSide::Bottom);

// Whether the source's objects belong to the side of that step: the Bottom takes the shared
// outline only once its Bottom reference is valid.
bool servesStep(const PcbSource &source, int step);

// The stock frame of the project's stock.
RegistrationPinStockFrame currentStockFrame(ProjectManager &project);

// Keeps the lists of the toolpaths that machine editable pins (see syncPinToolpaths).
class PCBEditablePinObserver : public QObject
{
public:
    explicit PCBEditablePinObserver(QObject *parent) : QObject(parent) {}
    PcbPinToolpathTracker tracker;
};

} // namespace workarea::alignment
