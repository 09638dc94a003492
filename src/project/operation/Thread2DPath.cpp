/*
 * Saves and loads a 2D thread operation: the base record is written first, then the fields of the
 * shared thread table, and both readers go through one template that uses
 * RecordFields::readOperation(). A change to that shared table also affects Thread3DPath, which
 * builds on it.
 */
#include "operation/Thread2DPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Thread2DPath> RecordFields::fields<Thread2DPath>()
{
    return thread<Thread2DPath>();
}

Thread2DPath::Thread2DPath() : Paths(PathType::kThread2D) {}

Thread2DPath::Thread2DPath(ToBeRead read) : Paths(PathType::kThread2D, read) {}

QJsonObject Thread2DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Thread2DPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Thread2DPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void Thread2DPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Thread2DPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
