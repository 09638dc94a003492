#pragma once

// The board workflow's own scheme pages besides the alignment ones: the layer-mapping page,
// where each imported file gets its board side and layer type (PCBLayerMappingPanel.h), and
// the strategy pages of the Top side, the Bottom side and the drills, where the layers to
// machine are chosen. Each page has Previous and Next (on the last page "Generate Path"); the
// board workflow decides where they lead and when Next may be pressed. A held Next says why
// above the row, with a link to the card it waits for. GUI thread only.

#include <QString>
#include <QWidget>

#include "PCBLayerMappingPanel.h"
#include "PCBStrategyWidget.h"

class QLabel;
class QPushButton;

// The Previous / Next row the board pages share.
class PcbPageButtons : public QWidget
{
    Q_OBJECT

public:
    explicit PcbPageButtons(QWidget *parent = nullptr);
    // generate: the page is the last one, Next starts the generation.
    // A held Next tells why on its tooltip and in the line above it; showable: the line
    // offers to show the card that holds it (sigHeldCardRequested).
    void setNextState(bool enabled, bool generate, const QString &heldBecause = QString(),
                      bool showable = false);
    bool isNextEnabled() const;
    QString nextToolTip() const;
    QString nextText() const;
    // The reason shown above the row, empty while none is.
    QString heldText() const;

signals:
    void sigPreviousRequested();
    void sigNextRequested();
    void sigHeldCardRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();

    QLabel *labelHeld = nullptr;
    QPushButton *btnPrevious = nullptr;
    QPushButton *btnNext = nullptr;
    QString m_held;
    bool m_generate = false;
    bool m_showable = false;
};

// What a source's mapping combination means (the side as PcbSourceSide, the type as
// PcbLayerType): true when the user still has to correct it.
bool pcbMappingNeedsReview(int sourceSide, int layerType);
