#include "internal/MaterialItemWidget.h"

#include "MyMessageBox.h"
#include "internal/Resources.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace {

constexpr int kWidth = 228;
constexpr int kHeight = 28;
constexpr int kGroupIconSize = 16;
constexpr int kButtonSize = 20;
// The line edit reports the end of editing more than once (Enter, then the focus loss it
// causes); the commit waits for the reports to settle.
constexpr int kCommitDelayMs = 100;

const char *const kObjectName = "MaterialItemWidget";
const char *const kReadOnlyStyle = "QLineEdit:read-only {border: none; background: transparent;}";
const char *const kSelectedStyle = "border: none; background-color: rgb(255,255,255);";
const char *const kUnselectedStyle = "border: none; background-color: transparent;";
const char *const kButtonStyle = "border: none; background: transparent;";

const char *const kAddIcon = ":/images/Basic/btnAdd.svg";
const char *const kEditIcon = ":/images/Basic/btnEdit.svg";
const char *const kDeleteIcon = ":/images/Basic/btnDelete.svg";
// Resolved from the resource root although they lack the slash after the colon.
const char *const kOfficialIcon = ":images/fenrikIcon.svg";
const char *const kCustomIcon = ":images/customIcon.svg";

const char *const kDeleteTitle = QT_TRANSLATE_NOOP("MaterialItemWidget", "Information");
const char *const kDeleteQuestion = QT_TRANSLATE_NOOP(
    "MaterialItemWidget", "This will permanently delete the group and all its data. This action "
                          "cannot be undone. Delete it?");

QPushButton *makeButton(QWidget *parent, const char *name, const char *iconPath, QIcon::Mode mode)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(kButtonSize, kButtonSize);
    QIcon icon;
    icon.addFile(QString::fromLatin1(iconPath), QSize(), mode, QIcon::Off);
    button->setIcon(icon);
    return button;
}

} // namespace

// The designer-style form: child widgets named so that the slots bind by name and the style
// sheet can select them.
struct MaterialItemWidget::Form
{
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label = nullptr;
    QLabel *label_icon = nullptr;
    QLineEdit *lineEdit = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnEdit = nullptr;
    QPushButton *btnDelete = nullptr;

    void setupUi(QWidget *widget)
    {
        if (widget->objectName().isEmpty())
            widget->setObjectName(QLatin1String(kObjectName));
        widget->resize(kWidth, kHeight);
        widget->setMinimumSize(kWidth, kHeight);
        widget->setMaximumSize(kWidth, kHeight);

        horizontalLayout = new QHBoxLayout(widget);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(2);
        horizontalLayout->setContentsMargins(0, 0, 9, 0);

        label = new QLabel(widget);
        label->setObjectName(QStringLiteral("label"));
        horizontalLayout->addWidget(label);

        label_icon = new QLabel(widget);
        label_icon->setObjectName(QStringLiteral("label_icon"));
        label_icon->setFixedSize(kGroupIconSize, kGroupIconSize);
        horizontalLayout->addWidget(label_icon);

        lineEdit = new QLineEdit(widget);
        lineEdit->setObjectName(QStringLiteral("lineEdit"));
        lineEdit->setMinimumWidth(0);
        lineEdit->setMaximumWidth(QWIDGETSIZE_MAX);
        lineEdit->setFixedHeight(kHeight);
        horizontalLayout->addWidget(lineEdit);

        btnAdd = makeButton(widget, "btnAdd", kAddIcon, QIcon::Normal);
        horizontalLayout->addWidget(btnAdd);
        btnEdit = makeButton(widget, "btnEdit", kEditIcon, QIcon::Normal);
        horizontalLayout->addWidget(btnEdit);
        // Registered for the disabled mode only; QIcon falls back to it in the other modes.
        btnDelete = makeButton(widget, "btnDelete", kDeleteIcon, QIcon::Disabled);
        horizontalLayout->addWidget(btnDelete);

        QMetaObject::connectSlotsByName(widget);
    }
};

MaterialItemWidget::MaterialItemWidget(const QString &strLabel, const QString &strName,
                                       bool bOfficial, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Form>())
{
    initWidgetResources();
    ui->setupUi(this);

    ui->label->setText(strLabel);
    ui->lineEdit->setText(strName);
    ui->lineEdit->setReadOnly(true);
    ui->lineEdit->setStyleSheet(QLatin1String(kReadOnlyStyle));
    ui->lineEdit->setEnabled(false);

    if (strLabel.isEmpty()) {
        ui->label->hide();
        ui->label_icon->hide();
    } else {
        ui->label_icon->setPixmap(
            QPixmap(QString::fromLatin1(bOfficial ? kOfficialIcon : kCustomIcon)));
    }

    for (QPushButton *button : {ui->btnAdd, ui->btnEdit, ui->btnDelete}) {
        button->setStyleSheet(QLatin1String(kButtonStyle));
        button->hide();
    }

    // Enter ends the edit by taking the focus away; the focus loss reports the end of editing.
    connect(ui->lineEdit, &QLineEdit::returnPressed, this, [this] { ui->lineEdit->clearFocus(); });

    commitTimer = new QTimer(this);
    commitTimer->setObjectName(QStringLiteral("MaterialItemWidgetCommitTimer"));
    commitTimer->setSingleShot(true);
    commitTimer->setInterval(kCommitDelayMs);
    connect(commitTimer, &QTimer::timeout, this, &MaterialItemWidget::commitRename);
}

MaterialItemWidget::~MaterialItemWidget() = default;

void MaterialItemWidget::setItemLevel(int level, bool bShow)
{
    switch (level) {
    case 0:
        ui->btnAdd->setVisible(bShow);
        ui->btnEdit->hide();
        ui->btnDelete->hide();
        break;
    case 1:
        ui->btnAdd->hide();
        ui->btnEdit->setVisible(bShow);
        ui->btnDelete->setVisible(bShow);
        break;
    default:
        break;
    }
    nLevel = level;
}

void MaterialItemWidget::setSelected(bool bSelected)
{
    ui->lineEdit->setStyleSheet(QLatin1String(bSelected ? kSelectedStyle : kUnselectedStyle));
    // The new sheet must show at once, not at the next polish.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void MaterialItemWidget::sltEditLineEdit(bool addFlag)
{
    startRename();
    bAddFlag = addFlag;
}

void MaterialItemWidget::on_btnAdd_clicked()
{
    emit sigAddItem(nLevel);
}

void MaterialItemWidget::on_btnEdit_clicked()
{
    startRename();
}

void MaterialItemWidget::on_btnDelete_clicked()
{
    const int answer = MyMessageBox::informationButtons(
        nullptr, tr(kDeleteTitle), tr(kDeleteQuestion), QMessageBox::Ok, QMessageBox::Cancel);
    if (answer == QMessageBox::Ok)
        emit sigDeleteItem();
}

void MaterialItemWidget::on_lineEdit_editingFinished()
{
    if (ui->lineEdit->isReadOnly())
        return;
    // Counted from the first report; the later ones of the same edit find it running.
    if (!commitTimer->isActive())
        commitTimer->start();
}

void MaterialItemWidget::startRename()
{
    bAddFlag = false;
    strNameBeforeEdit = ui->lineEdit->text();
    ui->lineEdit->setReadOnly(false);
    ui->lineEdit->setEnabled(true);
    ui->lineEdit->setFocus(Qt::OtherFocusReason);
}

void MaterialItemWidget::commitRename()
{
    // A second end-of-editing report finds the first one committed already.
    if (ui->lineEdit->isReadOnly())
        return;
    ui->lineEdit->setReadOnly(true);
    ui->lineEdit->setEnabled(false);
    // An entry must keep a usable name: a blank one would replace the stored name with nothing.
    if (ui->lineEdit->text().trimmed().isEmpty())
        ui->lineEdit->setText(strNameBeforeEdit);
    emit siglineEditEditFinshed(ui->lineEdit->text(), bAddFlag);
    window()->setFocus(Qt::OtherFocusReason);
}
