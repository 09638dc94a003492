#pragma once

#include <vector>

class Mesh;

// Feature-wise face selection of face models (kind 1024), done by machining
// feature recognition. Each operation works on the feature that holds the
// mesh's picked face, changes the selected faces of the meshes it touches
// and appends those meshes to `affected` (duplicates possible). GUI thread.
class FeatureSelection
{
public:
    virtual ~FeatureSelection() = default;
    // The feature's faces become the mesh's selected faces. False, and
    // nothing changes, when the picked face belongs to no feature.
    virtual bool selectPickedFeature(Mesh *mesh, std::vector<Mesh *> &affected) = 0;
    virtual bool addPickedFeature(Mesh *mesh, std::vector<Mesh *> &affected) = 0;
    virtual bool removePickedFeature(Mesh *mesh, std::vector<Mesh *> &affected) = 0;
};

// Recognition that has found nothing: no face belongs to a feature.
class NoFeatureSelection final : public FeatureSelection
{
public:
    bool selectPickedFeature(Mesh *, std::vector<Mesh *> &) override { return false; }
    bool addPickedFeature(Mesh *, std::vector<Mesh *> &) override { return false; }
    bool removePickedFeature(Mesh *, std::vector<Mesh *> &) override { return false; }
};

// Drops null entries and repeated meshes in place, keeping each first occurrence in order.
void uniqueMeshes(std::vector<Mesh *> &meshes);
