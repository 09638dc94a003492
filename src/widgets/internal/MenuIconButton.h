#pragma once

#include <QPushButton>

#include <memory>

class QString;

/// Square 56 x 56 button with an image above a caption. Its "state" property lets style sheets
/// style the button and both labels per state. GUI thread only.
class MenuIconButton : public QPushButton
{
    Q_OBJECT

public:
    explicit MenuIconButton(QWidget *parent = nullptr);
    ~MenuIconButton() override;

    /// Resource or file path of the image; a path that does not load clears the image.
    void setImage(const QString &path);
    void setLabelText(const QString &text);
    QString labelText() const;
    /// Stores `state` in the "state" property and makes the style sheet match it again.
    void setState(const QString &state);

private:
    struct Form;
    std::unique_ptr<Form> ui;
};
