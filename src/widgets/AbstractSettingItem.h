#pragma once

#include "SettingDescription.h"

#include <QString>
#include <QWidget>

class QLabel;

// Base of the machine parameter page's rows, each built from one setting of the machine's
// settings description: title and description on the left, an editor on the right. A row
// shows the machine's configuration value (loadValue, which never emits) and reports user
// edits through valueChanged. Machine texts are shown as plain text. GUI thread only.
class AbstractSettingItem : public QWidget
{
    Q_OBJECT

public:
    explicit AbstractSettingItem(const SettingDescription &source, QWidget *parent = nullptr);
    ~AbstractSettingItem() override;

    // Shows the configuration value of the key that the installed MachineValueSource reports,
    // or the default without one.
    virtual void loadValue() = 0;
    // The editor's value as text.
    virtual QString currentValueText() const = 0;

signals:
    void valueChanged(const QString &key, const QString &newValue);

protected:
    // Title (and description, when there is one) on the left; `editor`, when not null, at the
    // right end, vertically centred.
    void buildRowLayout(QWidget *editor);
    // The configuration value loadValue shows.
    QString configuredValue() const;

    SettingDescription description;
    QLabel *titleLabel = nullptr;
    QLabel *descriptionLabel = nullptr;
};
