#pragma once

// Whether machining feature recognition holds results for the scene's face
// models. The view asks before it picks whole features instead of faces.
// GUI thread.
class FeatureCache
{
public:
    virtual ~FeatureCache() = default;
    virtual bool hasEntries() const = 0;
};

// Recognition that has found nothing: the view picks single faces.
class EmptyFeatureCache final : public FeatureCache
{
public:
    bool hasEntries() const override { return false; }
};
