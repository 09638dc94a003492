#pragma once

// A large merge cut into slabs of about equal content, each merged on its own, and the
// slabs' rings joined again where they meet.

#include <geometry/ClipTypes.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace geometry {
class ThreadPool;
}

namespace pcbmerge {

// task(k) for every k below count: with a pool shared with its workers (see SharedEach,
// check told `at`), without one here in order.
void eachOn(geometry::ThreadPool *pool, std::size_t count,
            const std::function<void(std::size_t)> &task,
            const std::function<void(double)> &check = {}, double at = 0.0);

// Samples per slab that place a slab's cut lines.
constexpr std::size_t kSlabSamples = 32;

// The values a MergeSlabs places its cut lines by, taken as they come: their least and
// greatest and every stride-th one. Copying every coordinate of a large layer to sample
// them after was a good part of laying it out.
class SlabSamples
{
public:
    // before: the values taken elsewhere ahead of these (see append).
    explicit SlabSamples(std::size_t perSlab, std::size_t before = 0)
        : stride_(std::max<std::size_t>(1, perSlab / kSlabSamples)), before_(before)
    {
    }

    void add(double v)
    {
        if (seen_ == 0) {
            low_ = v;
            high_ = v;
        } else if (v < low_) {
            low_ = v;
        } else if (!(v < high_)) {
            high_ = v;
        }
        if ((before_ + seen_) % stride_ == 0)
            kept_.push_back(v);
        ++seen_;
        number_ = number_ && !std::isnan(v);
    }

    bool empty() const { return seen_ == 0; }

    // The samples of the values right after these ones (made with `before` counting every
    // value this one has seen), so that slices sampled apart end as one pass over all of
    // them would. False, nothing taken, when either saw a value that is not a number: the
    // order of the values then decides the least and greatest.
    bool append(const SlabSamples &next)
    {
        if (!number_ || !next.number_)
            return false;
        if (next.seen_ == 0)
            return true;
        if (seen_ == 0) {
            low_ = next.low_;
            high_ = next.high_;
        } else {
            // The first least and the last greatest, as add keeps them.
            if (next.low_ < low_)
                low_ = next.low_;
            if (!(next.high_ < high_))
                high_ = next.high_;
        }
        kept_.insert(kept_.end(), next.kept_.begin(), next.kept_.end());
        seen_ += next.seen_;
        return true;
    }

private:
    friend class MergeSlabs;
    std::size_t stride_;
    std::size_t before_;
    std::size_t seen_ = 0;
    bool number_ = true;
    double low_ = 0.0;
    double high_ = 0.0;
    std::vector<double> kept_;
};

// Horizontal slabs of a large merge. A boolean run's cost grows with the output fragments
// it joins times the size of the ring they join into, so one ring of many local minima (a
// finely traced pour) is quadratic. Each slab is merged on its own and the slab results are
// joined again where they meet, keeping every boolean run small.
class MergeSlabs
{
public:
    // Each slab gets about perSlab of the values sampled (at least one). The cut lines only
    // balance the slabs, so they come from every stride-th value: sorting all of them was
    // most of a large layer's merge outside the boolean runs.
    MergeSlabs(SlabSamples samples, std::size_t perSlab, double gridScale);

    int count() const { return count_; }

    // Each path cut into its parts per slab. Parts outside a slab follow its cut line, where
    // they enclose nothing, so the parts of a slab fill exactly what the path fills there.
    // Slabs of Across run along y (columns): the same cut with x and y swapped, read where
    // the points lie (swapped copies of a row's shapes there and back were most of its cut).
    template <bool Across = false> std::vector<Clip::PathsD> split(const Clip::PathsD &paths) const;

    // The interior cut lines (the outer two bound the data).
    std::vector<double> interiorLines() const;

    // Merged pieces as one set of rings: edges along a cut line (horizontal ones on rows,
    // vertical ones on columns; both sorted) that both sides have cancel, the rest chain into
    // closed rings again. With a pool each piece set is classified and each line cancelled as
    // a task of its own, gathered in order, so the rings are those of the plain join.
    static Clip::PathsD join(std::vector<Clip::PathsD> pieces, const std::vector<double> &rows,
                             const std::vector<double> &columns,
                             geometry::ThreadPool *pool = nullptr);

    // Strictly increasing: the lower edge of each slab, then the top of the last.
    const std::vector<double> &lines() const { return lines_; }

    int slabOf(double y) const;

private:
    Clip::PointD onGrid(const Clip::PointD &p) const;

    double grid_;
    int count_ = 1;
    std::vector<double> lines_;
};

} // namespace pcbmerge
