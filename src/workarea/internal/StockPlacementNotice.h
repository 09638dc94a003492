#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

// The notice over the 3D view that an import left something off the stock or larger than it:
// a warning icon, the plain text of what lies where, and the offer to place it on the stock.
// A child of the page, not a window: the user may go on working and answer later. GUI thread.
class StockPlacementNotice : public QFrame
{
    Q_OBJECT

public:
    explicit StockPlacementNotice(QWidget *parent);
    ~StockPlacementNotice() override;

    // Shows `text` (plain); the place button only when placing can bring something onto the
    // stock.
    void showNotice(const QString &text, bool canPlace);

signals:
    void placeRequested();

private:
    QLabel *m_pText = nullptr;
    QPushButton *m_pPlace = nullptr;
};
