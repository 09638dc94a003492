/*
 * Converts a Thread3DScheme to and from JSON, the BaseScheme part first, then its pilot-hole
 * fields joined to the schemeHoleChoice group shared with Drill3DScheme.
 */
#include "scheme/Thread3DScheme.h"

#include "internal/RecordFields.h"

template <> FieldTable::Fields<Thread3DScheme> RecordFields::fields<Thread3DScheme>()
{
    using R = Thread3DScheme;
    using FieldTable::field;
    namespace Key = ProjectKeys;
    // A plain flag reads as false when its key is missing, which suits bDrillMethod. The default
    // of bEnableDrilling is true, so it carries a read rule of its own.
    return FieldTable::join<R>({
        {
            field<&R::bEnableDrilling, FieldTable::TrueUnlessFalse>(Key::bEnableDrilling),
            field<&R::bDrillMethod>(Key::bDrillMethod),
            field<&R::drillID, FieldTable::Trimmed>(Key::drillID),
        },
        schemeHoleChoice<R>(),
    });
}

QJsonObject Thread3DScheme::toJson() const
{
    QJsonObject obj = BaseScheme::toJson();
    RecordFields::write(*this, obj);
    return obj;
}

void Thread3DScheme::writeJson(RecordJson::ObjectWriter &out) const
{
    BaseScheme::writeJson(out);
    RecordFields::write(*this, out);
}

template <typename JsonObject> void Thread3DScheme::readJson(const JsonObject &obj)
{
    BaseScheme::fromJson(obj);
    RecordFields::read(*this, obj);
}

void Thread3DScheme::fromJson(const QJsonObject &obj)
{
    readJson(obj);
}

void Thread3DScheme::fromJson(const RecordJson::Object &obj)
{
    readJson(obj);
}
