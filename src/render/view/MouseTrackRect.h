#pragma once

#include "../primitives/Material.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

class Camera;

// Draws clip-space lines in the material's colour, without any matrix.
class MaterialScreen : public Material
{
public:
    MaterialScreen();
    MaterialScreen(const MaterialScreen &other);
    ~MaterialScreen() override;
    void buildProgram() override;
    void bind(Camera *camera) override;
    Material *clone() const override;
};

// A shape following the mouse in normalised device coordinates (y up).
class MouseTrack
{
public:
    virtual ~MouseTrack() = default;
    virtual void begin(const glm::vec3 &p) = 0;
    virtual void move(const glm::vec3 &p) = 0;
    virtual void finish(const glm::vec3 &p) = 0;
    // Pixels with y from the bottom.
    virtual glm::vec3 toScreen(const glm::vec3 &p, std::int32_t width, std::int32_t height) const;
    virtual void draw(Camera *camera) = 0;

    bool draggedDown = true;
};

// The rubber band of box selection. GL objects are made in the constructor,
// so it is created with the view's context current.
class MouseTrackRect : public MouseTrack
{
public:
    MouseTrackRect();
    ~MouseTrackRect() override;
    MouseTrackRect(const MouseTrackRect &) = delete;
    MouseTrackRect &operator=(const MouseTrackRect &) = delete;

    void begin(const glm::vec3 &p) override;
    void move(const glm::vec3 &p) override;
    // Leaves start below end (smaller y first).
    void finish(const glm::vec3 &p) override;
    void draw(Camera *camera) override;
    // The pixel region between the corners; true when it is a click (under
    // 7 pixels either way), then widened to at least 7 x 7.
    bool pickRegion(int width, int height, glm::vec3 &origin, glm::vec3 &size) const;

    bool active = false;
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    std::vector<glm::vec3> vertices{glm::vec3(0.0f), glm::vec3(100.0f)};
    std::vector<std::uint16_t> indices{0, 1, 2, 3, 4, 5, 6, 7};
    unsigned int vertexArray = 0;
    unsigned int vertexBuffer = 0;
    unsigned int indexBuffer = 0;
    MaterialScreen *material = nullptr;

private:
    void updateVertices();
};
