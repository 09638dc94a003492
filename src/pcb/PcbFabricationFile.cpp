/*
 * Gives a parsed layer its bounds-checked lookups and its bounded lists of remarks. Primitives are
 * counted from the aperture's own params at 0, and the aperture and layer lookups answer null
 * instead of throwing. Each list of remarks stops growing at the same cap.
 */
#include "PcbFabricationFile.h"

#include "PcbReadError.h"

#include <algorithm>

std::size_t Aperture::primitiveCount() const
{
    return name.empty() ? 0 : 1 + primitiveParams.size();
}

const std::vector<double> &Aperture::primitiveAt(std::size_t k) const
{
    if (k == 0)
        return params;
    // k is one past the stored index, so k equal to the size is still valid: with 2 extra
    // primitives, k = 2 reads index 1 and k = 3 throws.
    if (k > primitiveParams.size())
        throw PcbReadError("not valid idx");
    return primitiveParams[k - 1];
}

const Aperture *FabricationLayer::aperture(std::int32_t index) const
{
    if (index < 0)
        return nullptr;
    const auto it = apertures.find(index);
    if (it == apertures.end() || it->second.params.empty())
        return nullptr;
    return &it->second;
}

namespace {

// A hostile file could name thousands of distinct constructs; a few tell the user enough.
constexpr std::size_t kMaxNoted = 32;

void addOnce(std::vector<std::string> &list, const std::string &text)
{
    // Past the cap new texts are dropped without a word, and the first ones stay.
    if (list.size() < kMaxNoted && std::find(list.begin(), list.end(), text) == list.end())
        list.push_back(text);
}

} // namespace

void FabricationLayer::noteUnsupported(const std::string &construct)
{
    addOnce(unsupportedConstructs, construct);
}

void FabricationLayer::note(const std::string &text)
{
    addOnce(readNotes, text);
}

void FabricationLayer::noteDroppedPrimitives(std::int32_t dCode, const std::string &macro,
                                             std::int32_t count)
{
    // The shapes are drawn with a D code's last definition: what it lacks replaces what an
    // earlier one lacked, and a whole one leaves nothing to tell.
    const auto held =
        std::find_if(droppedMacroPrimitives.begin(), droppedMacroPrimitives.end(),
                     [dCode](const DroppedPrimitives &dropped) { return dropped.dCode == dCode; });
    if (held != droppedMacroPrimitives.end()) {
        if (count > 0) {
            held->macro = macro;
            held->count = count;
        } else {
            droppedMacroPrimitives.erase(held);
        }
        return;
    }
    // The cap stops new D codes only: one already held was updated or erased above, even in a full
    // list.
    if (count > 0 && droppedMacroPrimitives.size() < kMaxNoted)
        droppedMacroPrimitives.push_back({dCode, macro, count});
}

FabricationLayer *PcbFabricationFile::layer()
{
    // A currentLayer of -1, the default, gives null here.
    if (currentLayer < 0 || currentLayer >= static_cast<std::int32_t>(layers.size()))
        return nullptr;
    return &layers[static_cast<std::size_t>(currentLayer)];
}

const FabricationLayer *PcbFabricationFile::layer() const
{
    // The cast only shares the range check; the other overload changes nothing.
    return const_cast<PcbFabricationFile *>(this)->layer();
}
