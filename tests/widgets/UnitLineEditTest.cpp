// Behaviour of the unit line edit: the unit label inside the right end, its width from the
// text, and the text margin that keeps typed text clear of it after resizes and unit changes.

#include <widgets/internal/UnitLineEdit.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QLabel *unitLabelOf(UnitLineEdit &edit)
{
    return edit.findChild<QLabel *>();
}

int frameOf(UnitLineEdit &edit)
{
    return edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
}

void expectUnitInsideRightEnd(UnitLineEdit &edit)
{
    QLabel *label = unitLabelOf(edit);
    ASSERT_NE(label, nullptr);
    const int fw = frameOf(edit);
    EXPECT_EQ(label->geometry().right() + 1, edit.width() - fw);
    EXPECT_EQ(label->y(), fw);
    EXPECT_EQ(label->height(), edit.height() - 2 * fw);
    EXPECT_EQ(edit.textMargins(), QMargins(0, 0, fw + label->width(), 0));
}

TEST(UnitLineEdit, StartsWithMillimetresInsideTheRightEnd)
{
    UnitLineEdit edit;
    EXPECT_EQ(edit.unitText(), QStringLiteral("mm"));
    QLabel *label = unitLabelOf(edit);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->alignment(), Qt::AlignCenter);
    EXPECT_EQ(label->width(),
              QFontMetrics(edit.font()).horizontalAdvance(QStringLiteral("mm")) + 12);
    expectUnitInsideRightEnd(edit);
}

TEST(UnitLineEdit, UnitTextSizesTheLabelAndKeepsTypedTextClear)
{
    const std::vector<QString> units = {
        QStringLiteral("mm/min"),
        QStringLiteral("\u00b0"),
        QStringLiteral("revolutions per minute"),
        QString(),
    };
    QWidget host;
    host.resize(400, 100);
    auto *edit = new UnitLineEdit(&host);
    edit->setGeometry(10, 10, 260, 30);
    host.show();
    QApplication::processEvents();
    for (const QString &unit : units) {
        SCOPED_TRACE(unit.toStdString());
        edit->setUnitText(unit);
        EXPECT_EQ(edit->unitText(), unit);
        EXPECT_EQ(unitLabelOf(*edit)->width(),
                  QFontMetrics(edit->font()).horizontalAdvance(unit) + 12);
        expectUnitInsideRightEnd(*edit);

        // Typed text ends before the unit: the cursor at the end of a long text stays left of it.
        edit->setText(QString(80, QLatin1Char('8')));
        edit->end(false);
        // The line edit scrolls its text while painting.
        edit->grab();
        const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        EXPECT_LE(cursor.center().x(), unitLabelOf(*edit)->x());
    }
}

TEST(UnitLineEdit, LabelFollowsResizes)
{
    QWidget host;
    host.resize(500, 200);
    auto *edit = new UnitLineEdit(&host);
    edit->setUnitText(QStringLiteral("mm/s"));
    host.show();
    for (const QSize &size : {QSize(120, 24), QSize(300, 40), QSize(80, 28)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        edit->resize(size);
        QApplication::processEvents();
        expectUnitInsideRightEnd(*edit);
    }
}

} // namespace
