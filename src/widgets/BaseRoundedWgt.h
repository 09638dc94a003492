#pragma once

#include <QWidget>

class QResizeEvent;
class QShowEvent;

// Frameless base of the small design editing dialogs: the widget's visible shape is its
// rectangle with corners rounded at a radius of 8 pixels. Pixels outside the corners are masked
// away, so clicks there reach whatever lies behind. GUI thread only.
class BaseRoundedWgt : public QWidget
{
    Q_OBJECT

public:
    explicit BaseRoundedWgt(QWidget *parent = nullptr);
    ~BaseRoundedWgt() override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateRoundedMask();
};
