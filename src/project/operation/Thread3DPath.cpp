/*
 * Saves and loads a 3D thread operation as the base record followed by its field table, with one
 * template behind both readers.
 */
#include "operation/Thread3DPath.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Thread3DPath> RecordFields::fields<Thread3DPath>()
{
    using FieldTable::field;
    // Takes the thread table shared with Thread2DPath and adds offset here, so the extra key stays
    // out of the 2D record. Members common to both belong in the shared table.
    return FieldTable::join<Thread3DPath>({
        thread<Thread3DPath>(),
        {field<&Thread3DPath::offset>(ProjectKeys::offset)},
    });
}

Thread3DPath::Thread3DPath() : Paths(PathType::kThread3D) {}

Thread3DPath::Thread3DPath(ToBeRead read) : Paths(PathType::kThread3D, read) {}

QJsonObject Thread3DPath::toJson() const
{
    QJsonObject obj = Paths::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Thread3DPath::writeJson(RecordJson::ObjectWriter &out) const
{
    Paths::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Thread3DPath::readJson(const JsonObject &obj)
{
    RecordFields::readOperation(*this, obj);
}

void Thread3DPath::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Thread3DPath::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
