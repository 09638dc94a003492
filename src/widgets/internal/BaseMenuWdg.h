#pragma once

#include <QWidget>

#include <memory>

class QString;

// A 302 x 45 title bar: a title label and a small close button. The close button does nothing
// by itself; a derived class or the owner connects it. GUI thread only.
class BaseMenuWdg : public QWidget
{
    Q_OBJECT

public:
    explicit BaseMenuWdg(QWidget *parent = nullptr);
    ~BaseMenuWdg() override;

    void setTitle(const QString &text);

private:
    struct Ui;
    std::unique_ptr<Ui> ui;
};
