#pragma once

#include "Material.h"

#include <vector>

class Mesh;

// Contour rings of a machining scheme: each segment a screen-aligned quad of constant pixel
// width, optionally dashed, opaque, and drawn at the very front of the depth range so it shows
// over the model it came from without touching global GL state. Built in a GL context; GUI
// thread.
class SchemeContourLineMaterial : public Material
{
public:
    explicit SchemeContourLineMaterial(const glm::vec3 &c);
    SchemeContourLineMaterial(const SchemeContourLineMaterial &other) = default;
    ~SchemeContourLineMaterial() override = default;

    void setupVertexAttributes(Geometry *geometry) override;
    void buildProgram() override;
    // Width, dashes and colour by the mesh's state code (negative codes draw grey and solid).
    void applyState(int state) override;
    void bind(Camera *camera) override;
    Material *clone() const override;

    float lineWidth = 2.0f; // pixels
    bool dotted = true;
    // Along the line in units of half a pixel.
    float dashSize = 5.0f;
    float gapSize = 5.0f;
    // The dash pattern runs on from segment to segment (in pixels) instead of starting again
    // on each: for rings of many short equal segments.
    bool runOnDashes = false;
};

// The scheme contour colour.
inline constexpr const char *kSchemeContourColor = "#FF00D9";

// Gives every non-null mesh its own contour line material in the scheme contour colour; the
// mesh's previous material is released when the mesh owned it.
void applySchemeContourLineMaterial(const std::vector<Mesh *> &meshes);
