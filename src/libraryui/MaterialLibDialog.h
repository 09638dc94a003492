#pragma once

#include <QDialog>

// The material-library dialog. For now an empty dialog; the material lists
// and editing come with the material library itself. GUI thread only.
class MaterialLibDialog : public QDialog
{
    Q_OBJECT

public:
    explicit MaterialLibDialog(QWidget *parent = nullptr);
    ~MaterialLibDialog() override;

signals:
    void sigDataBaseChanged();
};
