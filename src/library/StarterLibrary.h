#pragma once

#include <QJsonObject>
#include <QString>

// The official tool and material set shipped with the program, so that a new
// user can work offline before the first official update. It is stored in the
// reply format of the official update and goes through the same update code.
// Its rows have keys of their own, so an update never collides with them, and
// it only ever writes official tables. GUI thread (it uses named connections).
namespace StarterLibrary {

// Resource path of the shipped set.
inline constexpr char kResourcePath[] = ":/library/starter-library.json";
// Versions of the shipped set are this prefix and a whole number; any other
// version text belongs to an official update.
inline constexpr char kVersionPrefix[] = "starter-";

// The shipped set as stored in the resources; an empty object when it cannot
// be read.
QJsonObject bundled();

// Stores `reply` (an official update reply: "metadata", "data") through a
// DatabaseControl on `connectionName` when nothing newer is there: the stored
// official version is empty or an older shipped version, or the official tool
// and material tables are empty. Records the version unless an update's version
// is stored. The update time stamp is kept, so the next update still asks for
// everything it would have asked for. True when the set was stored.
// Names are stored in `language` ("zh_CN", "zh_TW"; empty or unknown: the
// set's English names) from the reply's "names" table, as the library holds
// one name per entry.
bool install(const QString &connectionName, const QJsonObject &reply,
             const QString &language = QString());

// install() with bundled().
bool installBundled(const QString &connectionName, const QString &language = QString());

// Names the rows `reply` stored in the language of this start: each official row of the set
// whose stored name is one of the set's names for it, in any language, gets the set's name in
// `language` (as install()). Names the user gave and rows an update replaced stay. True when
// nothing needed a new name or the new names were stored.
bool relabel(const QString &connectionName, const QJsonObject &reply, const QString &language);

// What a start does to the library: installBundled(), and where the shipped set was already
// stored, relabel() with it, so a language chosen later also names the starter rows.
bool prepareBundled(const QString &connectionName, const QString &language);

} // namespace StarterLibrary
