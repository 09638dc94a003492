#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>
#include <string>

// Base of the operation records of a design item (pocket, contour, drill, ...).
//
// Until the per-kind record classes exist, a record keeps the whole JSON object
// it was read from and writes it back with only "id" and "type" refreshed, so
// parameters this class does not model survive a load/save cycle. Records are
// heap objects owned by their DesignItem; copy them only through clone().
// GUI thread only, like the rest of the project model.
class Paths
{
public:
    // Operation type codes 0..17 name a record kind; anything else names none.
    static constexpr int kFirstType = 0;
    static constexpr int kLastType = 17;

    Paths() = default;
    virtual ~Paths();
    Paths &operator=(const Paths &) = delete;

    virtual QJsonObject toJson() const;
    // Replaces the record's content with `obj`: "id" as UTF-8 text (missing gives
    // the empty id), "type" as integer (missing or fractional gives 0).
    virtual void fromJson(const QJsonObject &obj);
    // Independent deep copy of the same kind, id included.
    virtual std::unique_ptr<Paths> clone() const;

    int getType() const;
    std::string getId() const;
    void setId(std::string id);

    static bool isKnownType(int type);

    // The record kind a stored object describes: its "type" compared with the
    // codes 0..17 (a JSON number equal to the code; missing or non-numeric
    // matches none). Code 15 is shared: "rotationV4D" true gives
    // "RotationV4DPath", else a "pocket_strategy" key gives
    // "RotationVReliefPath", else "RotationV4DPath". Empty when no kind fits.
    static QString kindNameForJson(const QJsonObject &obj);
    // The record for a stored object, already filled by fromJson(); null when
    // kindNameForJson() names no kind. The caller owns the result.
    static std::unique_ptr<Paths> createFromJson(const QJsonObject &obj);

protected:
    Paths(const Paths &) = default;

private:
    std::string id;
    int type = 0;
    // Everything the record was read from, written back by toJson().
    QJsonObject objStored;
};
