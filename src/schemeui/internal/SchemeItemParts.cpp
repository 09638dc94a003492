/*
 * Supplies the widget building, height fitting and tool-row choices that scheme items have in
 * common, as free functions that keep no state between calls. An item's height is the header plus
 * whatever the body or scroll area gets. The layout functions fix that height on the frame and
 * emit sigHeightChanged with the size the enclosing list should use. Heights remembered across a
 * collapse live in the caller's variables, which layOutBodyUnderHeader fills and
 * toggleBodyKeepingHeights reads back. Tools are matched by id alone, and an empty id matches
 * nothing.
 */
#include "SchemeItemParts.h"

#include "../CNC3DSchemeServices.h"
#include "../ObjectChooserRow.h"
#include "../SchemeItemFrame.h"
#include "../SchemeToolAdvisor.h"

#include <operations/CutterCmbWgt.h>
#include <operations/PathControlHeaderWgt.h>
#include <project/ProjectManager.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace schemeui_internal {

// The group is created without a parent, so the caller must add it to a layout or parent it. The
// label and the field become its children through the layout, and are destroyed with it.
QWidget *labelledField(const QString &name, const QString &labelName, const QString &text,
                       QWidget *field, int fieldHeight, int groupHeight)
{
    auto *group = new QWidget;
    group->setObjectName(name);
    // With 0 the layout decides: a field 32 high needs 18 + 8 + 32 = 58 pixels.
    if (groupHeight > 0)
        group->setFixedHeight(groupHeight);
    auto *layout = new QVBoxLayout(group);
    layout->setSpacing(8);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(text);
    label->setObjectName(labelName);
    label->setFixedHeight(18);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(label);
    field->setFixedHeight(fieldHeight);
    layout->addWidget(field);
    return group;
}

// Both out pointers must be non-null. The spin boxes belong to the widget tree that `layout`
// fills, so callers keep the pointers but do not delete them.
void addDepthFields(QVBoxLayout *layout, const QString &startText, const QString &endText,
                    UnitDoubleSpinBox **start, UnitDoubleSpinBox **end)
{
    *start = new UnitDoubleSpinBox;
    (*start)->setObjectName(QStringLiteral("lineEdit_start_depth"));
    layout->addWidget(labelledField(QStringLiteral("wgt_start_depth"),
                                    QStringLiteral("label_start_depth"), startText, *start));
    *end = new UnitDoubleSpinBox;
    (*end)->setObjectName(QStringLiteral("lineEdit_end_depth"));
    layout->addWidget(labelledField(QStringLiteral("wgt_end_depth"),
                                    QStringLiteral("label_end_depth"), endText, *end));
    (*start)->setDecimals(3);
    (*end)->setDecimals(3);
}

CutterCmbWgt *addToolRow(QVBoxLayout *layout, const QString &buttonText,
                         const QString &labelText, QPushButton **button)
{
    *button = new QPushButton(buttonText);
    (*button)->setObjectName(QStringLiteral("btnTxtGenerateCutter"));
    (*button)->setFixedHeight(32);
    layout->addWidget(*button);
    auto *label = new QLabel(labelText);
    label->setObjectName(QStringLiteral("label_4"));
    layout->addWidget(label);
    auto *row = new CutterCmbWgt;
    row->setObjectName(QStringLiteral("lwCutter"));
    row->setMinimumHeight(32);
    row->setDeleteVisible(false);
    row->setShowCheckVisible(false);
    layout->addWidget(row);
    return row;
}

// The project's current record is cleared only when it is this one, so removing an item leaves
// another item's selection alone. The chooser is unbound even for a null record and must not be
// null itself.
void releaseItemRecord(ProjectManager &project, Paths *record, ObjectChooserRow *chooser)
{
    if (record && project.currentPath() == record)
        project.setCurrentPath(nullptr);
    chooser->bindPath(nullptr);
}

// Order and duplicates are kept, and the bytes are copied, so the result may outlive `ids`.
QList<QByteArray> meshIdList(const std::vector<std::string> &ids)
{
    QList<QByteArray> out;
    for (const std::string &id : ids)
        out.append(QByteArray::fromStdString(id));
    return out;
}

// The empty-id test keeps two tools without ids from counting as the same tool.
bool offersTool(const QList<Tool> &tools, const Tool &tool)
{
    for (const Tool &t : tools)
        if (!t.getId().isEmpty() && t.getId() == tool.getId())
            return true;
    return false;
}

namespace {

// The entry's own tool is tested separately because its candidates need not contain it.
bool entryOffers(const RecommendedTool &entry, const Tool &tool)
{
    return (!entry.tool.getId().isEmpty() && entry.tool.getId() == tool.getId()) ||
           offersTool(entry.candidates, tool);
}

// Works on its own copy of the list. Candidates A, B with tool C become C, A, B; with tool B they
// stay A, B, so nothing is listed twice or reordered.
QList<Tool> withTool(QList<Tool> tools, const Tool &tool)
{
    if (!tool.getId().isEmpty() && !offersTool(tools, tool))
        tools.prepend(tool);
    return tools;
}

} // namespace

// The entry at `index` is tried first, so a row keeps its place when several entries offer the
// tool. For entries offering A, B and B, index 0 with tool B gives the second entry; index -1 with
// a tool nobody offers gives the first.
RecommendedTool pickEntryForTool(const std::vector<RecommendedTool> &entries, const Tool &tool,
                                 int index)
{
    // Any index is accepted, including -1 or one past the end; this flag guards every subscript
    // that uses it.
    const bool valid = index >= 0 && index < int(entries.size());
    if (valid && entryOffers(entries[std::size_t(index)], tool))
        return entries[std::size_t(index)];
    for (int i = 0; i < int(entries.size()); ++i)
        if (i != index && entryOffers(entries[std::size_t(i)], tool))
            return entries[std::size_t(i)];
    if (valid)
        return entries[std::size_t(index)];
    return entries.empty() ? RecommendedTool() : entries.front();
}

RecommendedTool offeredRow(const RecommendedTool &entry)
{
    RecommendedTool row = entry;
    row.candidates = withTool(entry.candidates, entry.tool);
    return row;
}

// The entry's own tool goes in first and the kept one in front of it: candidate A, entry tool B
// and kept tool C give C, B, A. A kept tool without an id becomes the row's tool but is not added
// to the candidates.
RecommendedTool keptRow(const RecommendedTool &entry, const Tool &kept)
{
    RecommendedTool row = entry;
    row.candidates = withTool(withTool(entry.candidates, entry.tool), kept);
    row.tool = kept;
    return row;
}

void resizeToBody(SchemeItemFrame *item, QWidget *body, QVBoxLayout *bodyLayout)
{
    if (item->isCollapsed()) {
        item->setFixedHeight(item->header()->height());
    } else {
        // Drops the cached sizes, so the hint read below reflects rows just shown, hidden or
        // changed.
        bodyLayout->invalidate();
        bodyLayout->activate();
        const int h = bodyLayout->sizeHint().height();
        body->setFixedHeight(h);
        item->setFixedHeight(h + item->header()->height());
    }
    emit item->sigHeightChanged(item->size());
}

int reportedItemWidth(const QWidget *item)
{
    return item->width() >= 1 ? item->width() : item->minimumWidth();
}

// A collapsed pass returns before touching keptItem and keptBody, so the last expanded heights
// survive it. With a header of 40, outer spacing 0 and a body hint of 200, keptBody is 200 and
// keptItem 242.
void layOutBodyUnderHeader(SchemeItemFrame *item, QWidget *body, QVBoxLayout *bodyLayout,
                           int &keptItem, int &keptBody)
{
    const int w = reportedItemWidth(item);
    item->layout()->invalidate();
    bodyLayout->invalidate();
    const int headerHeight = item->header()->height();
    if (item->isCollapsed()) {
        item->setFixedHeight(headerHeight);
        emit item->sigHeightChanged(QSize(w, headerHeight));
        return;
    }
    // An earlier pass fixed the body's height; unless those limits are lifted first, adjustSize
    // stays held to the old value.
    body->setMinimumHeight(0);
    body->setMaximumHeight(QWIDGETSIZE_MAX);
    body->adjustSize();
    keptBody = body->sizeHint().height();
    body->setFixedHeight(keptBody);
    // Two pixels spare so the list's row never clips the body's bottom edge.
    keptItem = keptBody + item->layout()->spacing() + headerHeight + 2;
    item->setFixedHeight(keptItem);
    item->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    item->updateGeometry();
    emit item->sigHeightChanged(QSize(w, keptItem));
}

void toggleBodyKeepingHeights(SchemeItemFrame *item, QWidget *body, int &keptItem, int &keptBody)
{
    const int headerHeight = item->header()->height();
    if (item->isCollapsed()) {
        // An item already at header height has nothing worth remembering, and storing it would
        // overwrite the good expanded height.
        if (headerHeight < item->height()) {
            keptItem = item->height();
            // Asks whether the body is hidden within the item itself, so the test also works while
            // the item's own ancestors are hidden.
            if (body->isVisibleTo(item))
                keptBody = body->height();
        }
        body->hide();
        item->updateHeight();
        return;
    }
    body->show();
    // Never laid out expanded, or its rows changed since: lay out afresh.
    if (headerHeight >= keptItem) {
        // The item is the timer's context, so the call is dropped if the item is destroyed before
        // the event loop gets to it.
        QTimer::singleShot(0, item, [item] { item->updateHeight(); });
        return;
    }
    if (keptBody > 0)
        body->setFixedHeight(keptBody);
    item->setFixedHeight(keptItem);
    item->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    item->updateGeometry();
    emit item->sigHeightChanged(QSize(reportedItemWidth(item), keptItem));
}

QScrollArea *scrollingBody(QWidget *body, const QString &contentsName,
                           const QString &layoutName, QWidget **contents)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    *contents = new QWidget;
    (*contents)->setObjectName(contentsName);
    auto *column = new QVBoxLayout(*contents);
    column->setObjectName(layoutName);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(body);
    // The column must already be installed here: QScrollArea does not show a widget whose layout
    // is added after setWidget. The scroll area takes ownership of the contents.
    scroll->setWidget(*contents);
    return scroll;
}

// Measures the column, caps it to the room in the list, then fixes the scroll area and the item.
// With a header of 40 and a viewport of 500, 460 is available: content of 600 gives a scroll
// height of 460 and an item of 500, content of 300 gives 300 and 340.
int fitScrolledBody(SchemeItemFrame *item, QScrollArea *scroll, QWidget *contents, QWidget *body,
                    QVBoxLayout *column)
{
    const int w = reportedItemWidth(item);
    const int headerHeight = item->header()->height();
    if (item->isCollapsed()) {
        item->setFixedHeight(headerHeight);
        emit item->sigHeightChanged(QSize(w, headerHeight));
        return -1;
    }
    // A fixed height left on the body would enter the measurement through its minimum height, and
    // the column could then never shrink.
    clearSizeLimits(contents);
    clearSizeLimits(body);
    // Switched off while heights are measured and set, so the area does not resize its contents
    // meanwhile; it is restored at the end.
    scroll->setWidgetResizable(false);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    body->updateGeometry();
    const int content = columnContentHeight(column, item);

    QWidget *viewport = enclosingListViewport(item);
    const int available = viewport ? std::max(0, viewport->height() - headerHeight) : 0;
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    scroll->setVerticalScrollBarPolicy(available >= content ? Qt::ScrollBarAlwaysOff
                                                            : Qt::ScrollBarAsNeeded);
    const int scrollHeight = available < content ? std::max(available, 1) : content;
    // Read before the new height is fixed, since the comparison further down needs the old value.
    const int previousScroll = scroll->height();
    scroll->setFixedHeight(scrollHeight);

    const int itemHeight = headerHeight + scrollHeight;
    // Unchanged heights emit nothing, so repeating the call is silent. The second branch covers a
    // header and scroll area that changed by opposite amounts, leaving the total equal.
    if (itemHeight != item->height()) {
        item->setFixedHeight(itemHeight);
        item->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        item->updateGeometry();
        emit item->sigHeightChanged(QSize(w, itemHeight));
    } else if (scrollHeight != previousScroll) {
        emit item->sigHeightChanged(QSize(w, itemHeight));
    }
    clearSizeLimits(contents);
    clearSizeLimits(body);
    scroll->setWidgetResizable(true);
    return scrollHeight;
}

void clearSizeLimits(QWidget *widget)
{
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// The search starts at the parent, so a list widget passed in does not find itself.
QWidget *enclosingListViewport(const QWidget *widget)
{
    for (QWidget *up = widget ? widget->parentWidget() : nullptr; up; up = up->parentWidget())
        if (auto *list = qobject_cast<QListWidget *>(up))
            return list->viewport();
    return nullptr;
}

// Visible widgets of 30, 40 and 50 with spacing 8 and no margins give 120 + 2 * 8 = 136; a spacer
// among them adds neither height nor a gap.
int columnContentHeight(QVBoxLayout *column, const QWidget *owner)
{
    column->invalidate();
    column->activate();
    const QMargins margins = column->contentsMargins();
    int height = margins.top() + margins.bottom();
    int counted = 0;
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem *entry = column->itemAt(i);
        if (entry->spacerItem())
            continue;
        int h = 0;
        if (QWidget *w = entry->widget()) {
            // Visibility is judged relative to `owner`, so rows count even before the item is on
            // screen.
            if (!w->isVisibleTo(owner))
                continue;
            w->updateGeometry();
            h = std::max(
                {w->minimumHeight(), w->minimumSizeHint().height(), w->sizeHint().height()});
        } else if (QLayout *nested = entry->layout()) {
            nested->invalidate();
            nested->activate();
            h = std::max(nested->minimumSize().height(), nested->sizeHint().height());
        } else {
            h = entry->sizeHint().height();
        }
        height += h;
        ++counted;
    }
    if (counted > 1)
        height += column->spacing() * (counted - 1);
    return std::max(height, column->minimumSize().height());
}

// A failed lookup returns `fallback`, whatever the lookup left in the local tool.
Tool libraryToolOr(const QString &id, const Tool &fallback)
{
    Tool tool = emptyTool();
    if (!id.isEmpty() && findLibraryTool(id, tool))
        return tool;
    return fallback;
}

// Looks at each row's own tool, not its candidates; an empty result gives false.
bool offersIdentifiedTool(const RecommendationResult &result)
{
    return std::any_of(result.tools.begin(), result.tools.end(),
                       [](const RecommendedTool &row) { return !row.tool.getId().isEmpty(); });
}

// A 6 mm hole gives a corner radius of 3; a diameter of 0 or less sends -1 instead.
// completeFromProject runs last, on a request whose own fields are already set.
RecommendationRequest holeMillingRequest(const QString &name, const std::vector<std::string> &ids,
                                         const FaceSelectionMap &faces, double depth,
                                         double minDiameter)
{
    RecommendationRequest request;
    request.name = name;
    request.meshIds = meshIdList(ids);
    for (const auto &[mesh, list] : faces)
        request.faceSelection.insert(QByteArray::fromStdString(mesh),
                                     QList<std::int32_t>(list.begin(), list.end()));
    request.machiningEndDepth = depth;
    // The corner a tool meets in a hole is the hole itself.
    request.minCornerRadius = minDiameter > 0.0 ? static_cast<float>(minDiameter / 2.0) : -1.0f;
    request.completeFromProject();
    return request;
}

// The connections end when `context` or `row` is destroyed, so the captured row pointer is not
// used after its object is gone. Each handler stores the new state in the row first, because
// `apply` reads both switches back from it and sends them as a pair.
void connectHoleMatchSwitches(QObject *context, ObjectChooserRow *row)
{
    const auto apply = [row] {
        SchemeToolAdvisor::instance().setHoleMatch(row->sameDiameterChecked(),
                                                   row->sameDepthChecked());
    };
    QObject::connect(row, &ObjectChooserRow::sigSameDiameterChanged, context, [row, apply](bool on) {
        row->setSameDiameter(on);
        apply();
    });
    QObject::connect(row, &ObjectChooserRow::sigSameDepthChanged, context, [row, apply](bool on) {
        row->setSameDepth(on);
        apply();
    });
}

} // namespace schemeui_internal
