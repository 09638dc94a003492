#pragma once

#include <geometry/Box3.h>
#include <geometry/mesh/MeshData.h>

#include <QImage>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Camera;
class Geometry;
class Material;
struct Frustum;
namespace cv {
class Mat;
}

// Intrusive reference count of shared meshes. release() never deletes: the
// holder deletes the mesh when it returns true.
class IRef
{
public:
    virtual ~IRef() = default;
    virtual void addRef() { ++refCount; }
    virtual bool release() { return --refCount <= 0; }

    int refCount = 0;
};

// Position, unit rotation (x, y, z, w) and scale.
struct TransformRecord
{
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
};

// Decomposition of an affine matrix; a negative determinant gives a
// negative x scale and a proper rotation.
TransformRecord decomposeAffine(const glm::mat4 &m);
// A new 36-character identifier: 32 random characters of [0-9A-Za-z] with
// '-' at positions 8, 13, 18 and 23.
std::string makeUniqueId();

// The triangle hierarchy the mesh geometry code builds for a mesh.
struct MeshBvh
{
    std::vector<Box3> nodes;
    std::vector<std::int32_t> nodeTriangles;
    std::vector<std::int32_t> triangleOrder;
};

// A triangle of a face-selectable model and its face id.
struct FaceTriangle
{
    glm::vec3 a{0.0f}, b{0.0f}, c{0.0f};
    std::int32_t faceId = 0;
};

// What the scene tells the meshes: whether face picking is allowed (a
// selected face-selectable model then keeps its colour) and which meshes
// ignore hover. Unset: allowed, none exempt.
struct MeshSceneHooks
{
    std::function<bool()> facePickingAllowed;
    std::function<bool(const class Mesh *)> hoverExempt;
};
MeshSceneHooks &meshSceneHooks();

// Kind codes; a kind is one integer, 2048 is tested as a bit.
namespace MeshKind {
constexpr int Ordinary = 1;
constexpr int Shape = 2;
constexpr int NotPickable = 4;
// A toolpath preview ("gcode_polyline"); the export writes the meshes of this kind.
constexpr int Toolpath = 4;
constexpr int AxisNode = 8;
constexpr int BoxOutline = 16;
constexpr int Transparent = 32;
constexpr int Marker = 64;
constexpr int Hidden = 128;
constexpr int FaceSelectable = 1024;
constexpr int IgnoresStates = 0x800;
} // namespace MeshKind

// A node of the 3D scene: an optional geometry drawn with an optional
// material, placed by a local matrix under an optional parent, with ordered
// children. It owns its geometry, materials (except a shared
// MeshDashedLineMaterial), children and box outline.
//
// add() moves a child from its previous parent; remove() detaches it (the
// caller then owns it). The destructor leaves alone children that someone
// still references (refCount > 0): they are detached, and their holders
// delete them when release() returns true. GUI thread.
class Mesh : public IRef
{
public:
    Mesh(Geometry *g, Material *m, int meshKind);
    explicit Mesh(const std::string &meshName, Mesh *parentMesh = nullptr, int meshKind = 1);
    ~Mesh() override;
    Mesh(const Mesh &) = delete;
    // Meshes alive in the process, for leak checks.
    static int liveCount();
    Mesh &operator=(const Mesh &) = delete;

    virtual void extensionHook1() {}
    virtual void extensionHook2() {}
    // A deep copy (new ids, geometries, materials, children). Caller owns it.
    virtual Mesh *clone() const;
    // clone() with the cloned children destroyed again.
    Mesh *cloneWithoutChildren() const;
    // Pass codes: 0 everything, 1 opaque, 2 transparent, 3-5 clipped bodies
    // (unclipped, keep inside, keep outside faded).
    virtual void draw(Camera *camera, bool selectableOnly, int pass);
    virtual void drawWithMaterial(Camera *camera, Material *m);
    // True when it or a child drew into the G-buffer. With digest set nothing is drawn: what
    // would be drawn goes into it instead, and the answer is whether anything would be.
    virtual bool drawGbuffer(Camera *camera, Material *gbuffer, int pass,
                             std::uint64_t *digest = nullptr);
    // Draws pick ids from counter on (the caller bound the pick material). With digest set
    // nothing is drawn: what would be goes into it instead.
    virtual void drawPick(Camera *camera, Material *pick, unsigned int &counter,
                          std::uint64_t *digest = nullptr);
    // The mesh (and face) a read-back pick id names, walking like drawPick.
    virtual Mesh *pickById(unsigned int id, unsigned int &counter, bool clear, bool hover);
    virtual std::vector<Mesh *> collectInFrustum(const Frustum &frustum, bool allCorners);
    virtual Mesh *findById(const std::string &s);
    virtual void drawWithMaterialAlways(Camera *camera, Material *m);
    virtual Box3 worldBoundingBox();
    virtual Box3 scaledGeometryBox() const;
    virtual void add(Mesh *child);
    virtual void remove(Mesh *child);
    // Display state: negative dimmed, 0 normal, 1 hovered, 2 selected,
    // 3 selected and hovered, 10 clears the dimmed flag.
    virtual void setState(int code, bool apply);
    virtual void setHover(bool on);
    virtual void resetState() { setState(0, true); }
    virtual void showBoundingBox(bool on);
    virtual void traverse(const std::function<void(Mesh *)> &f);

    // Replaces the geometry (owned from now on) and rebuilds the box outline.
    void setGeometry(Geometry *g);
    void rebuildBoxOutline(bool show);
    // The box outline, made now if it was only noted (null without one). GUI thread.
    Mesh *boundingBoxOutline();
    void updateMatrixWorld();
    glm::vec3 getPosition() const;
    void setPosition(const glm::vec3 &p);
    void translate(const glm::vec3 &d);
    glm::vec3 getPivot() const;
    void setPivot(const glm::vec3 &p);
    void setMatrix(const glm::mat4 &m, bool inWorld);
    void setTransform(const TransformRecord &r, bool inWorld);
    void markDirty();
    void updateBoundingBox();
    void markBodies(bool flag);
    Box3 localBoundingBox() const;
    glm::vec3 localBoxCenter() const;
    void setVisible(bool b) { visible = b; }
    bool isVisible() const { return visible; }

    // Transform utilities.
    void applyMatrix(const glm::mat4 &m, bool aboutCenter, bool inLocalSpace);
    void rotate(const glm::quat &q, bool aboutCenter);
    void setScale(const glm::vec3 &s, bool aboutCenter);
    // Writes the local transform into the positions and normals (normals by
    // the inverse transpose; winding flipped for a mirroring transform, with
    // or without an index list), the picking triangles and the face records.
    void bakeTransform();
    glm::vec3 centerInParent() const;
    bool isClosedPolyline() const;

    static Mesh *createPhongMesh(const std::vector<glm::vec3> &positions,
                                 const std::vector<std::uint32_t> &indexList,
                                 const std::vector<glm::vec3> &normals,
                                 const std::vector<glm::vec2> &uvs);

    bool selected = false;
    bool dimmed = false;
    bool pickable = true;
    // Model roots: picking tests the children instead of the root.
    bool pickChildren = false;
    Geometry *geometry = nullptr;
    Material *material = nullptr;
    Material *savedMaterial = nullptr;
    glm::mat4 localMatrix{1.0f};
    glm::mat4 worldMatrix{1.0f};
    TransformRecord localTransform;
    TransformRecord worldTransform;
    std::string name;
    // Image meshes: source picture, adjustment parameters, one value.
    QImage sourceImage;
    // The texels of a textured basic material as an 8-bit R, G, B, A matrix,
    // bottom row first as the texture holds them; false (out untouched)
    // without one. Needs the view's context when the texture exists.
    bool textureToMat(cv::Mat &out) const;
    std::vector<double> imageAdjustments;
    // A picture's trace meshes (uuids) that its last trace made; a copy has none.
    std::vector<std::string> traceMeshIds;
    std::int64_t imageValue = 0;
    Mesh *auxiliaryMesh = nullptr;
    int kind = 1;
    std::string typeName;
    Box3 worldBox;
    bool worldBoxDirty = true;
    int worldBoxFace = -1;
    Box3 bodyBox;
    bool bodyBoxDirty = true;
    bool isBody = false;
    int groupIndex = -1;
    std::vector<Mesh *> children;
    // Made when first needed (boundingBoxOutline): a board makes thousands of previews that
    // never show theirs. Until then outlinePending tells one exists, hidden, over these corners.
    Mesh *boxOutline = nullptr;
    bool outlinePending = false;
    glm::vec3 outlineMin{0.0f};
    glm::vec3 outlineMax{0.0f};
    Mesh *parent = nullptr;
    MeshBvh *bvh = nullptr;
    int faceCount = 0;
    int pickedFace = -1;
    int hoveredFace = -1;
    std::vector<int> selectedFaces;
    int secondFace = -1;
    std::vector<int> secondFaces;
    // Face sets of face-selectable models (kept by feature recognition).
    std::vector<FaceTriangle> faceTriangles;
    std::vector<FaceTriangle> worldFaceTriangles;
    glm::mat4 faceCacheMatrix{1.0f};
    bool faceCacheValid = false;
    std::vector<FaceRecord> faceRecords;
    // The records in the current user coordinate system (its Z the tool axis), made with
    // ucsMatrix (model to user coordinates) when ucsFacesValid.
    std::vector<FaceRecord> ucsFaceRecords;
    glm::mat4 ucsMatrix{1.0f};
    bool ucsFacesValid = false;
    // Per face (by id - 1), the faces it shares an edge with.
    std::vector<std::vector<std::int32_t>> faceAdjacency;
    // Feature recognition results, keyed by id.
    bool holeFeaturesValid = false;
    double holeFeatureValues[2] = {-1.0, -1.0};
    std::vector<std::int32_t> holeFeatureFaces;
    std::vector<std::int32_t> holeFeatureGroups;
    bool wallFeaturesValid = false;
    double wallFeatureValues[2] = {-1.0, -1.0};
    std::vector<std::int32_t> wallFeatureFaces;
    std::vector<std::int32_t> wallFeatureGroups;
    std::string id;
    // Uuids of the meshes this one is machined together with (the area slicer's groups).
    std::vector<std::string> linkedMeshIds;
    // The work area's origin-point code of the model; stored in scene files.
    int originPoint = 0;
    double colorBlend = 1.0;
    bool visible = true;

    // Draws the mesh's own line list with its instanced line material, as its draw does.
    void drawLineList(Camera *camera);

private:
    void drawOwn(Camera *camera, int pass);
    void detachChildren();
};

// A face model's root (kind 1024 with pickChildren set).
bool isFaceModelRoot(const Mesh *m);
// The name of a copy: "_clone" before the extension of the last path part
// ("dir/part.stl" gives "dir/part_clone.stl"), else at the end.
std::string makeCloneName(const std::string &name);

// Whether a material may be deleted by the mesh that holds it.
bool meshOwnsMaterial(const Material *m);
