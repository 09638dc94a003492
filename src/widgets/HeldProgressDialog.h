#pragma once

#include <QProgressDialog>

/// A progress dialog that appears only through present(). QProgressDialog shows itself from
/// its own timer and from setValue, with whatever texts it holds at that moment; this one
/// turns those shows down, so its owner sets the texts first. GUI thread only.
class HeldProgressDialog : public QProgressDialog
{
    Q_OBJECT

public:
    explicit HeldProgressDialog(QWidget *parent = nullptr);
    ~HeldProgressDialog() override;

    /// Shows the dialog; show() and the dialog's own shows do nothing while it is hidden.
    void present();

    void setVisible(bool visible) override;

private:
    bool m_presenting = false;
};
