#pragma once

#include <QDialog>
#include <QList>
#include <QMap>
#include <QStringList>

class QPushButton;
class QScrollBar;
class QTableWidget;
class ToolNumberEditWidget;
class HoverRowDelegate;

// Lists every distinct tool once (by tool key, the number of its first row) and lets the user
// renumber them; on Confirm assignments() maps tool key to number for the caller to apply.
// The lists are parallel in row order; a missing or empty key becomes "name|type name".
// Run modally on the caller's stack. GUI thread only.
class ToolNumberAssignDialog : public QDialog
{
    Q_OBJECT

public:
    ToolNumberAssignDialog(const QStringList &toolNames, const QStringList &toolTypeNames,
                           const QStringList &toolNumbers, QWidget *parent = nullptr,
                           const QStringList &toolKeys = {});
    ~ToolNumberAssignDialog() override;

    // Empty unless the dialog was confirmed.
    QMap<QString, int> assignments() const { return m_result; }
    QTableWidget *table() const { return m_table; }
    QScrollBar *scrollBar() const { return m_scrollBar; }
    ToolNumberEditWidget *editorAt(int row) const;
    int hoveredRow() const { return m_hoveredRow; }

    void layoutEditors();
    void refreshRowEditors(int row);

public slots:
    void onConfirmClicked();
    void onCancelClicked();
    void onEditWidgetMouseEntered(int row);
    void onEditWidgetMouseLeft(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Entry
    {
        QString key;
        QString toolName;
        QString toolTypeName;
        int number = 0;
    };

    void fillTable();
    void refreshRowBackground(int row);
    void retranslate();

    QList<Entry> m_entries;
    QMap<QString, int> m_result;
    QTableWidget *m_table = nullptr;
    QScrollBar *m_scrollBar = nullptr;
    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
    HoverRowDelegate *m_delegate = nullptr;
    int m_hoveredRow = -1;
    bool m_layingOut = false;
};
