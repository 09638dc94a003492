#pragma once

#include <QWidget>

#include <memory>

class QHBoxLayout;
class QString;

/// Title bar of the small tool windows: a title, a close button and a one-pixel separator
/// line, always 48 px high. The host connects sigCloseWindow to its own close slot. GUI thread
/// only.
class MenuTitleWdg : public QWidget
{
    Q_OBJECT

public:
    explicit MenuTitleWdg(QWidget *parent = nullptr);
    ~MenuTitleWdg() override;

    void setTitle(const QString &title);
    QString title() const;
    /// Margins of the title row only; the separator keeps spanning the whole width.
    void setContentsMargins(int left, int top, int right, int bottom);
    void setCloseButtonVisible(const bool &visible);
    /// The row holding the title and the close button; hosts may insert their own items.
    QHBoxLayout *titleLayout() const;

signals:
    void sigCloseWindow();

private slots:
    void on_btnImgCloseWindow_clicked();

private:
    struct Form;
    std::unique_ptr<Form> ui;
};
