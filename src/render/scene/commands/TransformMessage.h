#pragma once

#include <geometry/Box3.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <map>
#include <string>
#include <vector>

class Mesh;

// Keys of the transform messages.
namespace TransformMessageKey {
inline constexpr const char *Transform = "transform";
inline constexpr const char *Delta = "delta";
inline constexpr const char *World = "world";
// Name of the message the transform commands send on undo and redo.
inline constexpr const char *WorldTransform = "world_transform";
} // namespace TransformMessageKey

// What a transform message carries: named vectors, matrices, mesh lists and
// boxes. Each kind of message is a type of its own so that each travels on
// its own signal; the meshes are not owned.
struct TransformMessageRecord
{
    std::string name;
    std::map<std::string, glm::vec3> vectors;
    std::map<std::string, glm::mat4> matrices;
    std::map<std::string, std::vector<Mesh *>> meshLists;
    std::map<std::string, Box3> boxes;
};

struct MessageTranslate : TransformMessageRecord
{
};
struct MessageRotate : TransformMessageRecord
{
};
struct MessageScale : TransformMessageRecord
{
};
struct MessageTransform : TransformMessageRecord
{
};

// A message named `name` with "transform" and "delta" matrices and the
// "world" box.
MessageTransform makeTransformMessage(const std::string &name, const glm::mat4 &transform,
                                      const glm::mat4 &delta, const Box3 &world);
