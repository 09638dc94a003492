#pragma once

// The board workflow's layer-mapping page: one card per imported file, where the user confirms
// or corrects the board side and layer type the import guessed, shows or hides the file in the
// view, points it out and deletes it. The page keeps its own copy of the files; it never
// writes the document but reports every choice by signal, and the board workflow hands it the
// new list. GUI thread only.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

struct PcbSource;
class MiddleElideLabel;
class PCBMappingComboBox;
class PcbPageButtons;
class QCheckBox;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// What a card shows of one file.
struct MappingItem
{
    QString sourceId;
    // The file's own name; the document's display name or its id where that is missing.
    QString displayName;
    QString path;
    int sourceSide = 0; // PcbSourceSide
    int layerType = 0;  // PcbLayerType
    // The import was unsure; even the same choice again confirms it.
    bool needsReview = false;
    // Stands first among the cards, at its place from the import.
    bool pinned = false;
    // The file could not be read, or held nothing.
    bool parseProblem = false;
    bool empty = false;
};

class PCBLayerMappingPanel : public QWidget
{
    Q_OBJECT

public:
    explicit PCBLayerMappingPanel(QWidget *parent = nullptr);

    static QString pageId() { return QStringLiteral("layer_mapping"); }
    // Cards for the files in list order (sorted for showing).
    void setSources(const QList<PcbSource> &sources);
    void setItems(const QList<MappingItem> &items);
    const QList<MappingItem> &mappingItems() const { return items; }
    int rowCount() const { return items.size(); }
    PcbPageButtons *buttons() const { return m_buttons; }
    // The files the user took out of the view; kept over setItems for the files still listed.
    const QSet<QString> &hiddenSourceIds() const { return hiddenSources; }
    // The file whose card was clicked, empty for none.
    const QString &selectedSourceId() const { return selectedSource; }
    // Marks the card; an id not listed clears the choice.
    void selectSource(const QString &sourceId, bool emitSignal = true);
    void clearSelection() { selectSource(QString(), true); }
    void toggleSourceVisible(const QString &sourceId);
    // Every file shown, or every file taken out of the view (and the choice cleared).
    void setAllSourcesVisible(bool checked);

signals:
    // A user choice on a card: sourceSide as PcbSourceSide, layerType as PcbLayerType.
    void sigMappingChanged(const QString &sourceId, int sourceSide, int layerType);
    // Empty when the choice was cleared.
    void sigSourceSelected(const QString &sourceId);
    void sigDeleteSourceRequested(const QString &sourceId);
    // The page's own copy of the files changed by a choice on a card.
    void sigItemsChanged();
    void sigSourceVisibilityChanged();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Card
    {
        QGroupBox *box = nullptr;
        QVBoxLayout *layout = nullptr;
        MiddleElideLabel *fileName = nullptr;
        QCheckBox *shown = nullptr;
        QToolButton *remove = nullptr;
        PCBMappingComboBox *side = nullptr;
        PCBMappingComboBox *type = nullptr;
    };

    void retranslateUi();
    void retranslateCard(const Card &card);
    void rebuildCards();
    void refreshCard(const QString &sourceId);
    void updateSummary();
    void updateVisibilityToggles();
    void onCardComboChanged(const QString &sourceId, int sourceSide, int layerType);
    const MappingItem *itemOf(const QString &sourceId) const;
    bool needsAttention(const MappingItem &item) const;
    // The names of the files mapped as Outline but the given one, in item order.
    QStringList otherOutlineNames(const QString &exceptId) const;

    QVBoxLayout *verticalLayoutRoot = nullptr;
    QHBoxLayout *horizontalLayoutHeader = nullptr;
    QLabel *labelTitle = nullptr;
    QLabel *labelDescription = nullptr;
    QFrame *lineSeparator = nullptr;
    QHBoxLayout *horizontalLayoutSummary = nullptr;
    QLabel *labelSummary = nullptr;
    QCheckBox *chkIsShowMappingAll = nullptr;
    QLabel *labelEmpty = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QVBoxLayout *verticalLayoutMappings = nullptr;
    QLabel *labelHint = nullptr;
    PcbPageButtons *m_buttons = nullptr;

    QList<MappingItem> items;
    QString selectedSource;
    QSet<QString> hiddenSources;
    QHash<QString, Card> cards;
};

// The card rank of a file: the pinned ones first, then the outline, then each side's layers
// from the copper outwards; a Top drill stands with the rest at the end.
int pcbMappingCardSortRank(const MappingItem &item);
