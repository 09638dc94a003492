#pragma once

#include <QLineEdit>
#include <QString>

class QLabel;
class QResizeEvent;

// A single-line field with a unit text ("mm" by default) drawn inside its right end; typed
// text stops before the unit. GUI thread only.
class UnitLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit UnitLineEdit(QWidget *parent = nullptr);
    ~UnitLineEdit() override;

    void setUnitText(const QString &text);
    QString unitText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeUnitLabel();

    QLabel *unitLabel = nullptr;
};
