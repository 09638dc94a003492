#pragma once

#include "../primitives/Mesh.h"

#include <utility>

// A counted hold on a mesh, through the mesh's own reference count.
//
// Ownership of a mesh that leaves the scene is truly shared: an undone
// creation, a deleted or cut mesh can be held at once by several commands of
// the undo stack and by the clipboard, and none of them knows which lets go
// last. The scene's layers hold their top-level meshes the same way. The last
// hold deletes the mesh unless it hangs under a parent, which then owns it
// (a parent that dies first detaches children that are still held).
class MeshRef
{
public:
    MeshRef() = default;
    explicit MeshRef(Mesh *m) : mesh(m)
    {
        if (mesh)
            mesh->addRef();
    }
    MeshRef(const MeshRef &other) : MeshRef(other.mesh) {}
    MeshRef(MeshRef &&other) noexcept : mesh(std::exchange(other.mesh, nullptr)) {}
    MeshRef &operator=(MeshRef other) noexcept
    {
        std::swap(mesh, other.mesh);
        return *this;
    }
    ~MeshRef() { reset(); }

    void reset()
    {
        Mesh *m = std::exchange(mesh, nullptr);
        if (m && m->release() && !m->parent)
            delete m;
    }
    Mesh *get() const { return mesh; }
    Mesh *operator->() const { return mesh; }
    explicit operator bool() const { return mesh != nullptr; }
    friend bool operator==(const MeshRef &a, const Mesh *b) { return a.mesh == b; }
    friend bool operator!=(const MeshRef &a, const Mesh *b) { return a.mesh != b; }

private:
    Mesh *mesh = nullptr;
};
