#pragma once

#include <project/FaceSelection.h>

#include <vector>

class Mesh;
class Paths;
class Scene;

// Gives the solid models (kind 1024) named in an operation's face selection that selection
// for the life of the scope, and their own back when it ends, however the job is left. The
// scene must outlive the scope. GUI thread only.
class FaceSelectionScope
{
public:
    FaceSelectionScope(Scene *scene, const Paths &record);
    FaceSelectionScope(Scene *scene, const FaceSelectionMap &faces);
    ~FaceSelectionScope();
    FaceSelectionScope(const FaceSelectionScope &) = delete;
    FaceSelectionScope &operator=(const FaceSelectionScope &) = delete;

private:
    struct Saved
    {
        Mesh *mesh;
        std::vector<int> selectedFaces;
        int pickedFace;
        std::vector<int> secondFaces;
        int secondFace;
    };
    std::vector<Saved> m_saved;
};
