#pragma once

// The board workflow's own scheme pages besides the alignment ones: the layer-mapping page,
// where each imported file gets its board side and layer type, and the strategy pages of the
// Top side, the Bottom side and the drills, where the layers to machine are chosen. Each page
// has Previous and Next (on the last page "Generate Path"); the board workflow decides where
// they lead and when Next may be pressed. GUI thread only.

#include <QList>
#include <QString>
#include <QStringList>
#include <QSet>
#include <QWidget>

#include "PCBStrategyWidget.h"

struct PcbSource;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The Previous / Next row the board pages share.
class PcbPageButtons : public QWidget
{
    Q_OBJECT

public:
    explicit PcbPageButtons(QWidget *parent = nullptr);
    // generate: the page is the last one, Next starts the generation.
    void setNextState(bool enabled, bool generate);
    bool isNextEnabled() const;
    QString nextText() const;

signals:
    void sigPreviousRequested();
    void sigNextRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslateUi();

    QPushButton *btnPrevious = nullptr;
    QPushButton *btnNext = nullptr;
    bool m_generate = false;
};

class PCBLayerMappingPanel : public QWidget
{
    Q_OBJECT

public:
    explicit PCBLayerMappingPanel(QWidget *parent = nullptr);

    static QString pageId() { return QStringLiteral("layer_mapping"); }
    // One row per source, in list order.
    void setSources(const QList<PcbSource> &sources);
    int rowCount() const { return m_rows.size(); }
    PcbPageButtons *buttons() const { return m_buttons; }
    // The files the user took out of the view with their Show switch; kept over setSources
    // for the files still listed.
    QSet<QString> hiddenSourceIds() const { return m_hidden; }
    // The file whose row was clicked, empty for none.
    QString selectedSourceId() const { return m_selected; }
    // Marks the row and reports it; an id not listed clears the choice.
    void selectSource(const QString &sourceId);
    void clearSelection() { selectSource(QString()); }
    // Every file shown, or every file taken out of the view (and the choice cleared).
    void setAllSourcesVisible(bool shown);

signals:
    // A user choice on a row: sourceSide as PcbSourceSide, layerType as PcbLayerType.
    void sigMappingChanged(const QString &sourceId, int sourceSide, int layerType);
    // Empty when the choice was cleared.
    void sigSourceSelected(const QString &sourceId);
    void sigSourceVisibilityChanged();
    void sigDeleteSourceRequested(const QString &sourceId);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row;
    void retranslateUi();
    void markSelectedRow();
    // The Show switches from the hidden set: the one for all is on while any file is shown.
    void updateVisibilityToggles();
    // The names of the files mapped as Outline, but the one given, in list order.
    QStringList otherOutlineNames(const QString &exceptId) const;
    const PcbSource *sourceOf(const QString &sourceId) const;

    QLabel *m_title = nullptr;
    QLabel *m_hint = nullptr;
    // "n files · m unmapped", and the note of a board without files.
    QLabel *m_summary = nullptr;
    QCheckBox *m_showAll = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_backHint = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    PcbPageButtons *m_buttons = nullptr;
    QList<Row *> m_rows;
    QList<PcbSource> m_sources;
    QSet<QString> m_hidden;
    QString m_selected;
};

// What a source's mapping combination means (the side as PcbSourceSide, the type as
// PcbLayerType): true when the user still has to correct it.
bool pcbMappingNeedsReview(int sourceSide, int layerType);
