#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <string>

namespace RecordJson {
class Object;
class ObjectWriter;
}

class Graphics;
class Paths;

// One machining side (work set-up) of the project: its origin, its layers and
// its operation records.
//
// Ownership: the item owns every Graphics of its graphics list and every Paths
// of its path list and deletes them when it is destroyed or re-read. The list
// accessors exchange raw pointer lists: the getters return a copy of the list
// (the records stay owned by the item); the setters replace the list without
// copying or deleting anything, so the item takes over the records it is
// given and a caller that removes a record from the list deletes it itself.
// A list must not hold the same pointer twice.
//
// Operation records of a kind this program does not know (a "type" outside
// 0..17, missing or not a number) are kept as read and written back after the
// known records, so a newer project does not lose them on save; they are not
// part of the path list.
//
// GUI thread only, like the rest of the project model.
class DesignItem
{
public:
    DesignItem();
    ~DesignItem();
    DesignItem(const DesignItem &) = delete;
    DesignItem &operator=(const DesignItem &) = delete;

    // Deep copy: every Graphics copied, every Paths cloned; rest-machining
    // links between the item's records name the copies.
    std::unique_ptr<DesignItem> clone() const;

    // Null entries in either list are left out.
    QJsonObject toJson() const;
    void writeJson(RecordJson::ObjectWriter &out) const;
    // Replaces the whole content. An operation record without an id gets a new
    // braced UUID.
    void fromJson(const QJsonObject &obj);
    void fromJson(const RecordJson::Object &obj);
    // Both readers above, written once.
    template <typename JsonObject> void readJson(const JsonObject &obj);

    int getId() const;
    void setId(int value);
    QString getName() const;
    void setName(const QString &value);
    int getOriginPoint() const;
    void setOriginPoint(const int &value);
    QList<Graphics *> getGraphicsList() const;
    void setGraphicsList(const QList<Graphics *> &value);
    QString getFileName() const;
    void setFileName(const QString &value);
    QList<Paths *> getPathList() const;
    void setPathList(const QList<Paths *> &value);
    bool getGraphicsShow() const;
    void setGraphicsShow(bool value);
    bool getPathsShow() const;
    void setPathsShow(bool value);
    bool getActive() const;
    void setActive(bool value);
    // Id of the item's scene node (UTF-8).
    std::string getUuid() const;
    void setUuid(std::string value);

private:
    friend struct RecordFields; // the stored members are listed in its field table

    void deleteOwned();

    int id = 0;
    QString name;
    int originPoint = 0;
    QList<Graphics *> images;
    QString fileName;
    QList<Paths *> path;
    bool graphicsshow = false;
    bool pathsshow = false;
    bool active = false;
    std::string uuid;
    // Stored "path" entries no record kind reads, in file order.
    QJsonArray arrUnknownPaths;
};
