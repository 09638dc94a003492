#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class DesignAreaController;
class Mesh;

// The running choice of an operation's 2D objects: a pick may stand for a whole group of
// outlines alike (circles of one diameter, outlines of one class and size), found among the
// visible outlines of the work area's scene. GUI thread.
class ChoiceCandidates
{
public:
    // The controller outlives the choice; its scene is read at each call.
    explicit ChoiceCandidates(DesignAreaController &controller);

    // The running choice of objects: its kind (0 none, 1 circles, 2 same size), its candidate
    // groups and each candidate's group by mesh uuid.
    int chooseCandidateKind = 0;
    std::vector<std::vector<Mesh *>> candidateGroups;
    std::unordered_map<std::string, std::size_t> candidateGroupIndex;

    // The candidate group of the running choice holding the mesh, or the mesh alone.
    std::vector<Mesh *> candidateGroupOf(Mesh *mesh) const;
    // The first pick stands for its candidate group (or itself). Without toggle the group is
    // the answer; with it the group joins the chosen objects, or leaves them as a whole when
    // one of it is chosen already.
    std::vector<Mesh *> toggleCandidateGroup(const std::vector<Mesh *> &picked,
                                             std::vector<Mesh *> chosen, bool toggle) const;
    // The choice has ended: no candidate groups any more.
    void clearChooseCandidates();

    // Closed circle outlines of one diameter (within 0.1 mm; the first member's).
    struct CircleGroup
    {
        double diameter = 0.0;
        std::vector<Mesh *> members;
    };
    // Outlines of one size (the first member's sides).
    struct SizeGroup
    {
        std::vector<Mesh *> members;
        double longer = 0.0;
        double shorter = 0.0;
    };
    // The visible 2D outlines of the layer "Coordinate".
    std::vector<Mesh *> candidateOutlines() const;
    // Ascending by diameter; by shorter side.
    std::vector<CircleGroup> collectCircleGroups() const;
    std::vector<SizeGroup> collectRectangleGroups() const;
    std::vector<SizeGroup> collectBoundsGroups() const;
    // Kind 1: a pick stands for every circle of its diameter; kind 2: for every outline of its
    // class and size; any other kind: for itself.
    void buildChooseCandidates(int kind);
    // The circle groups of the running kind-1 choice.
    std::vector<CircleGroup> circleGroups;
    // The outlines grouped with the mesh by its own class: circles (radius twice), rectangles
    // or bounds (longer, shorter side); outlineClass 0, 1, 2, or -1 with no members when the
    // group of its class does not hold it (a circle of too few points, say).
    struct SimilarOutlines
    {
        std::vector<Mesh *> members;
        double first = 0.0;
        double second = 0.0;
        int outlineClass = -1;
    };
    SimilarOutlines similarOutlineGroup(Mesh *mesh) const;
    // What the chosen meshes (each uuid once) are among the circle groups of the choice: the
    // smallest chosen hole's diameter (0 without one), the distinct chosen diameters
    // ascending, and whether anything chosen is no hole.
    double chosenHoleDiameter(const std::vector<std::string> &uuids) const;
    std::vector<double> chosenHoleDiameters(const std::vector<std::string> &uuids) const;
    bool chosenIncludesNonHoles(const std::vector<std::string> &uuids) const;

    // A single outline's shape.
    struct OutlineMatch
    {
        bool matches = false;
        double a = 0.0; // a circle's mean radius; a rectangle's first side
        double b = 0.0; // a rectangle's second side
    };
    // The outline's points in the work frame.
    std::vector<glm::dvec2> outlinePointsInOrigin(Mesh *mesh) const;
    // Every point within 5 % (and 0.01 mm) of the mean distance from the centroid.
    OutlineMatch matchCircleOutline(Mesh *mesh) const;
    // A hull of four corners with equal opposite sides and square corners.
    OutlineMatch matchRectangleOutline(Mesh *mesh) const;
    // 0 circle, 1 rectangle, 2 any other outline.
    int classifyOutline(Mesh *mesh) const;
    // Width and height of the mesh's world box with its corners taken through the frame;
    // none when either is below 0.001 (a mirroring frame makes the width negative).
    std::optional<glm::dvec2> boundsRectangleSize(const glm::mat4 &frame, Mesh *mesh) const;

private:
    DesignAreaController &m_controller;
};
