#pragma once

#include <QHeaderView>
#include <QIcon>

// The file table's header: a check-all box in the first section, the section titles and a
// sort arrow on every section. It only shows the sort; the page sorts the model. GUI thread.
class CheckBoxHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit CheckBoxHeaderView(Qt::Orientation orientation = Qt::Horizontal,
                                QWidget *parent = nullptr);
    ~CheckBoxHeaderView() override;

    void setChecked(bool checked);
    bool isChecked() const { return checked; }
    // No box, and a click there is an ordinary section click.
    void setSingleSelectionMode(bool single);
    bool isSingleSelectionMode() const { return singleSelectionMode; }
    void setSortState(int section, Qt::SortOrder order);
    int sortSection() const { return m_sortSection; }
    Qt::SortOrder sortOrderShown() const { return m_sortOrder; }
    // The box in viewport coordinates.
    QRect checkBoxRect() const;

signals:
    void checkBoxClicked(bool checked);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    bool checked = false;
    bool pressed = false;
    bool singleSelectionMode = false;
    int m_sortSection = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QIcon iconChecked;
    QIcon iconUnchecked;
    QIcon iconBlank;
    QIcon iconUp;
    QIcon iconDown;
};
