/*
 * Builds the pair of functions through which a field reaches its place in a record, with double as
 * the common type for all values. Each macro expands to two lambdas with a comma between them, the
 * reader first and the writer second, so one use fills two neighbouring arguments or initializers
 * in that order. The lambdas capture nothing. Where a class R is named, the downcast from Paths is
 * unchecked, so a field may only be used with records of that class.
 */
#pragma once

// Read and write functions of OperationField for the record class R: through a getter and a
// setter, a public member, a sub-record (ramping, tabs) or the first entry of a per-tool list,
// which is written back as a one-entry list.

#include <type_traits>

// The setter's type is taken from what the getter returns, without const or reference. A cast from
// double to an integer type drops the fraction, so 2.9 would arrive as 2; whole-number values
// should be rounded before they are written.
#define OP_ACCESS(R, get, set)                                                                 \
    [](const Paths &p) { return double(static_cast<const R &>(p).get()); },                    \
        [](Paths &p, double v) {                                                               \
            auto &r = static_cast<R &>(p);                                                     \
            r.set(static_cast<std::decay_t<decltype(r.get())>>(v));                            \
        }

// Assigns the member directly, so no setter runs; use it only where a change needs no further
// action by the record.
#define OP_MEMBER(R, m)                                                                        \
    [](const Paths &p) { return double(static_cast<const R &>(p).m); },                        \
        [](Paths &p, double v) { static_cast<R &>(p).m = static_cast<decltype(R::m)>(v); }

// The plain auto makes a copy of the sub-record, so changing it leaves the record untouched until
// subSet puts the whole copy back. The other values of the sub-record survive because they travel
// along in that copy.
#define OP_SUB(R, subGet, subSet, get, set)                                                    \
    [](const Paths &p) { return double(static_cast<const R &>(p).subGet().get()); },           \
        [](Paths &p, double v) {                                                               \
            auto &r = static_cast<R &>(p);                                                     \
            auto sub = r.subGet();                                                             \
            sub.set(static_cast<std::decay_t<decltype(sub.get())>>(v));                        \
            r.subSet(sub);                                                                     \
        }

// Records may hold an empty list: its first entry reads as 0.
#define OP_FIRST(R, get, set)                                                                  \
    [](const Paths &p) {                                                                       \
        const auto list = static_cast<const R &>(p).get();                                     \
        return list.isEmpty() ? 0.0 : double(list.first());                                    \
    },                                                                                         \
        [](Paths &p, double v) {                                                               \
            auto &r = static_cast<R &>(p);                                                     \
            using List = std::decay_t<decltype(r.get())>;                                      \
            r.set(List{static_cast<typename List::value_type>(v)});                            \
        }

// Needs no class name, as depth() is called on Paths itself. Nothing is stored back here, so a
// write lasts only if depth() hands out the record's own object.
#define OP_DEPTH(get, set)                                                                     \
    [](const Paths &p) { return p.depth().get(); }, [](Paths &p, double v) { p.depth().set(v); }

// Unlike the depth, the safe position is copied, changed and stored back whole, which keeps its
// other values.
#define OP_SAFE(get, set)                                                                      \
    [](const Paths &p) { return p.getSafePosition().get(); },                                  \
        [](Paths &p, double v) {                                                               \
            auto safe = p.getSafePosition();                                                   \
            safe.set(v);                                                                       \
            p.setSafePosition(safe);                                                           \
        }
