/*
 * Holds a design item's plain settings plus two lists of raw pointers, its images and its
 * operation records, which it deletes itself. Saving fills either a QJsonObject or a RecordJson
 * writer; both take the plain values from the field table and add the two arrays by hand. Loading
 * from either form runs one shared template that replaces the item's former contents. Stored
 * records of unknown kind wait in arrUnknownPaths and are written out again, so loading and saving
 * does not lose them.
 */
#include "DesignItem.h"

#include "Graphics.h"
#include "Paths.h"
#include "internal/Log.h"
#include "internal/RecordFields.h"
#include "internal/RecordId.h"

#include <QHash>
#include <QJsonValue>

namespace {

std::string newBracedUuid()
{
    return newRecordId().toStdString();
}


// Null records and records of no known kind are left out of what is written:
// a reader would not know what to build from the latter.
bool storable(int itemId, const Paths *record)
{
    if (!record)
        return false;
    if (!Paths::isKnownType(record->getType())) {
        qCWarning(lcProject) << "Design item" << itemId << "skips operation record"
                             << QString::fromStdString(record->getId()) << "of type"
                             << record->getType();
        return false;
    }
    return true;
}

} // namespace

// The images and operation records are written and read by hand: they own
// what they hold, and records of unknown kinds are kept as stored.
template <> FieldTable::Fields<DesignItem> RecordFields::fields<DesignItem>()
{
    using R = DesignItem;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    // clone() copies these same fields by hand, so a new field belongs in both places.
    return {
        field<&R::name>(Key::name),
        field<&R::originPoint>(Key::originPoint),
        field<&R::fileName>(Key::fileName),
        field<&R::id>(Key::id),
        field<&R::graphicsshow>(Key::graphicsshow),
        field<&R::pathsshow>(Key::pathsshow),
        field<&R::active>(Key::active),
        field<&R::uuid>(Key::uuid),
    };
}

DesignItem::DesignItem() = default;

DesignItem::~DesignItem()
{
    deleteOwned();
}

// Emptying the lists after the deletes lets readJson refill them and makes a second call harmless.
// Pointers handed out earlier by the list getters dangle from here on.
void DesignItem::deleteOwned()
{
    qDeleteAll(images);
    images.clear();
    qDeleteAll(path);
    path.clear();
}

// A deep copy that keeps the same id and uuid; a caller that needs a distinct item must set new
// ones.
std::unique_ptr<DesignItem> DesignItem::clone() const
{
    auto copy = std::make_unique<DesignItem>();
    copy->id = id;
    copy->name = name;
    copy->originPoint = originPoint;
    copy->fileName = fileName;
    copy->graphicsshow = graphicsshow;
    copy->pathsshow = pathsshow;
    copy->active = active;
    copy->uuid = uuid;
    copy->arrUnknownPaths = arrUnknownPaths;
    // Each copy is released only once the list holds it, so a failure part-way
    // leaves nothing the copy does not own. Null entries stay null.
    for (const Graphics *graphics : images) {
        auto graphicsCopy = graphics ? std::make_unique<Graphics>(*graphics) : nullptr;
        copy->images.append(graphicsCopy.get());
        graphicsCopy.release();
    }
    // Maps each original record to its copy. Links are redirected in a second pass because a
    // record may link to one later in the list.
    QHash<const Paths *, Paths *> copies;
    for (const Paths *record : path) {
        std::unique_ptr<Paths> recordCopy = record ? record->clone() : nullptr;
        copy->path.append(recordCopy.get());
        copies.insert(record, recordCopy.release());
    }
    // Rest-machining links to records of this item go to their copies, so the
    // copy never points into the item it was made from.
    for (Paths *record : qAsConst(copy->path)) {
        if (!record)
            continue;
        QList<Paths *> links = record->getRestMachiningPaths();
        // A link not found in the map stays as it is. With path A, B and B linking to A and to a
        // foreign X, the copy of B links to the copy of A and still to X.
        for (Paths *&link : links)
            link = copies.value(link, link);
        record->setRestMachiningPaths(links);
    }
    return copy;
}

QJsonObject DesignItem::toJson() const
{
    QJsonArray imageArray;
    for (const Graphics *graphics : images) {
        if (graphics)
            imageArray.append(graphics->toJson());
    }

    QJsonArray pathArray;
    for (const Paths *record : path) {
        if (!storable(id, record))
            continue;
        pathArray.append(record->toJson());
    }
    // Unknown records go last whatever their stored position: A, unknown U, B comes back as A, B,
    // U.
    for (const QJsonValue &unknown : arrUnknownPaths)
        pathArray.append(unknown);

    QJsonObject obj;
    RecordFields::write(*this, obj);
    obj.insert(ProjectKeys::images, imageArray);
    obj.insert(ProjectKeys::path, pathArray);
    return obj;
}

// Must keep the same skipping and order as toJson, or the two saved forms of one item would
// differ.
void DesignItem::writeJson(RecordJson::ObjectWriter &out) const
{
    RecordJson::ArrayWriter imageArray(out.depth() + 1);
    for (const Graphics *graphics : images) {
        if (graphics)
            imageArray.appendRecord(*graphics);
    }

    RecordJson::ArrayWriter pathArray(out.depth() + 1);
    for (const Paths *record : path) {
        if (!storable(id, record))
            continue;
        pathArray.appendRecord(*record);
    }
    for (const QJsonValue &unknown : arrUnknownPaths)
        pathArray.append(unknown);

    RecordFields::write(*this, out);
    out.insert(ProjectKeys::images, std::move(imageArray));
    out.insert(ProjectKeys::path, std::move(pathArray));
}

template <typename JsonObject> void DesignItem::readJson(const JsonObject &obj)
{
    RecordFields::read(*this, obj);

    // The item may already hold records; without this the loaded ones would be appended after
    // them.
    deleteOwned();
    arrUnknownPaths = QJsonArray();

    const auto imageArray = obj.value(ProjectKeys::images).toArray();
    for (const auto &element : imageArray) {
        auto graphics = std::make_unique<Graphics>();
        graphics->fromJson(element.toObject());
        images.append(graphics.release());
    }

    const auto pathArray = obj.value(ProjectKeys::path).toArray();
    int index = -1;
    for (const auto &element : pathArray) {
        // Counted before the type check, so the logged number is the zero-based position in the
        // stored array, unknown records included.
        ++index;
        std::unique_ptr<Paths> record = Paths::createFromJson(element.toObject());
        if (!record) {
            qCInfo(lcProject) << "Design item keeps operation record" << index
                              << "of unknown type unchanged";
            // The conversion gives both input forms one type to keep.
            arrUnknownPaths.append(QJsonValue(element));
            continue;
        }
        if (record->getId().empty())
            record->setId(newBracedUuid());
        path.append(record.release());
    }
}

void DesignItem::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void DesignItem::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}

int DesignItem::getId() const
{
    return id;
}

void DesignItem::setId(int value)
{
    id = value;
}

QString DesignItem::getName() const
{
    return name;
}

void DesignItem::setName(const QString &value)
{
    name = value;
}

int DesignItem::getOriginPoint() const
{
    return originPoint;
}

void DesignItem::setOriginPoint(const int &value)
{
    originPoint = value;
}

// The list is a copy, but its pointers still belong to the item and must not be deleted by the
// caller.
QList<Graphics *> DesignItem::getGraphicsList() const
{
    return images;
}

// The item takes ownership, so the images must be heap-allocated and held by no other item. Those
// of the former list are dropped without being deleted, which leaves any not in the new list to
// the caller.
void DesignItem::setGraphicsList(const QList<Graphics *> &value)
{
    images = value;
}

QString DesignItem::getFileName() const
{
    return fileName;
}

void DesignItem::setFileName(const QString &value)
{
    fileName = value;
}

QList<Paths *> DesignItem::getPathList() const
{
    return path;
}

// Ownership passes as in setGraphicsList.
void DesignItem::setPathList(const QList<Paths *> &value)
{
    path = value;
}

bool DesignItem::getGraphicsShow() const
{
    return graphicsshow;
}

void DesignItem::setGraphicsShow(bool value)
{
    graphicsshow = value;
}

bool DesignItem::getPathsShow() const
{
    return pathsshow;
}

void DesignItem::setPathsShow(bool value)
{
    pathsshow = value;
}

bool DesignItem::getActive() const
{
    return active;
}

void DesignItem::setActive(bool value)
{
    active = value;
}

std::string DesignItem::getUuid() const
{
    return uuid;
}

void DesignItem::setUuid(std::string value)
{
    uuid = std::move(value);
}
