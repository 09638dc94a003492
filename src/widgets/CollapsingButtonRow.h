#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QPushButton;

// A row of buttons with icons that shows their texts while they fit and only their icons when
// the row is too narrow, instead of cutting the texts. Each button's tooltip should name what
// it does, as the text may be hidden. The row's least width is that of the icons alone.
// GUI thread only.
class CollapsingButtonRow : public QWidget
{
    Q_OBJECT

public:
    explicit CollapsingButtonRow(QWidget *parent = nullptr);
    ~CollapsingButtonRow() override;

    // Appends `button`, which the row then owns.
    void addButton(QPushButton *button);
    // Takes the rest of the row's width after the buttons.
    void addStretch();
    // Sets the text `button` shows while the row is wide enough.
    void setButtonText(QPushButton *button, const QString &text);
    // True while the texts are hidden.
    bool isCollapsed() const { return m_bCollapsed; }

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The width the buttons need with their texts, or with their icons alone.
    int rowWidth(bool withTexts) const;
    void updateTexts();

    QHBoxLayout *m_layout = nullptr;
    QList<QPushButton *> m_buttons;
    QHash<QPushButton *, QString> m_texts;
    bool m_bCollapsed = false;
};
