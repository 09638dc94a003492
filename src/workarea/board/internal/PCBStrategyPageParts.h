#pragma once

// What the strategy page and its cards share: the layer kinds a card is built for, the hole lists
// and the common fields. GUI thread only.

#include <project/PcbProjectState.h>

#include <QList>
#include <QString>

class ProjectData;
class QLabel;
class QWidget;
class UnitDoubleSpinBox;

namespace workarea::strategy {

// The style sheet read again after a dynamic property changed.
void cardRepolish(QWidget *widget);

inline constexpr int kCardCopper = static_cast<int>(PcbLayerType::Copper);
inline constexpr int kCardMask = static_cast<int>(PcbLayerType::Soldermask);
inline constexpr int kCardSilk = static_cast<int>(PcbLayerType::Silkscreen);
inline constexpr int kCardDrill = static_cast<int>(PcbLayerType::Drill);
inline constexpr int kCardOutline = static_cast<int>(PcbLayerType::Outline);

// The sizes of the holes, or the unassigned ones with their warning.
QLabel *holeSummaryLabel(const QList<PcbDrillFeature> &features, bool unassigned, QWidget *parent);
QString holeGroupsText();
QString outlineDescription();
UnitDoubleSpinBox *cardMillimetreField(double min, double max, int decimals, double step,
                                       QWidget *parent);

} // namespace workarea::strategy
