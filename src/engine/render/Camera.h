#pragma once
#include <cstdint>
#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Layers.h"

namespace engine {

class World;

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags {
    SolidColor,  // fill with backgroundColor first
    Nothing,     // draw over what earlier cameras drew
};

// A view of the world. The camera looks along its own +z (its transform's forward), with +x
// to the right and +y up on screen; larger z is farther away. Screen points are in pixels
// with the origin at the bottom-left of the screen (or of targetTexture), y up; their z is
// the distance in front of the camera along its view axis, in world units.
class Camera : public Component {
  public:
    bool orthographic = true;
    float orthographicSize = 5.0f;  // half the visible height, world units
    float fieldOfView = 60.0f;      // vertical, degrees (perspective only)
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    Color backgroundColor = Color::FromHex(0x192233);
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    uint32_t cullingMask = Layers::AllMask;
    float depth = 0.0f;  // cameras draw in increasing depth
    std::shared_ptr<RenderTexture> targetTexture;

    // Size of what this camera draws into: its target texture, else the screen.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // The ray from the camera through a screen point (for an orthographic camera it starts on
    // the camera plane and runs along the view axis).
    Ray ScreenPointToRay(Vector3 screen) const;
    // World point into camera space (x right, y up, z forward), and back.
    Vector3 WorldToCameraPoint(Vector3 world) const;
    // Screen pixels per world unit at a view distance (constant for orthographic cameras).
    float PixelsPerUnitAt(float viewDistance) const;

    // The enabled camera tagged "MainCamera" (the first one found), or null.
    static Camera* main(World& world);

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
