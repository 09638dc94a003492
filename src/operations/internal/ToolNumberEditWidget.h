#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;

// The tool-number cell of the tool tables: a label showing the number that turns into a
// two-digit editor on the edit button or a double click. Return, Enter, leaving the field or
// the confirm button end the editing with valueChanged; Escape ends it without. GUI thread only.
class ToolNumberEditWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ToolNumberEditWidget(QWidget *parent = nullptr);
    ~ToolNumberEditWidget() override;

    void setValue(int value);
    // The editor's text as a number, 0 when empty.
    int value() const;
    void setHovered(bool hovered);
    // The table holding the widget, for keeping its current cell and scroll position.
    void setTable(QTableWidget *table, int row);
    bool isEditing() const { return m_editing; }
    QString shownText() const;
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *editButton() const { return m_button; }

    void startEditing();
    void finishEditing();
    void updateEditButton();

signals:
    void valueChanged(int value);
    void mouseEntered();
    void mouseLeft();

public slots:
    void onEditClicked();
    void onEditingFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QLabel *m_label = nullptr;
    QLineEdit *m_edit = nullptr;
    QToolButton *m_button = nullptr;
    bool m_mouseInside = false;
    bool m_rowHovered = false;
    bool m_editing = false;
    int m_row = -1;
    QTableWidget *m_table = nullptr;
};
