/*
 * Fills a transform message with a name, two matrices and a box; its vectors and mesh lists stay
 * empty.
 */
#include "TransformMessage.h"

MessageTransform makeTransformMessage(const std::string &name, const glm::mat4 &transform,
                                      const glm::mat4 &delta, const Box3 &world)
{
    MessageTransform message;
    message.name = name;
    message.matrices[TransformMessageKey::Transform] = transform;
    message.matrices[TransformMessageKey::Delta] = delta;
    message.boxes[TransformMessageKey::World] = world;
    return message;
}
