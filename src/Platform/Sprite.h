#pragma once
#include <cstdint>
#include <memory>

#include "Platform/GraphicsDevice.h"

// 2D sprites in back-buffer pixels from the top-left corner, drawn on the
// device with alpha blending and without depth. A sprite is a default-pool
// object: release it before a device reset and make a new one after.
namespace plat {

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class Sprite {
public:
    static std::unique_ptr<Sprite> Create(GraphicsDevice& device);
    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    // Draws source rectangle src of the texture (null: all of it), scaled by
    // scale (null: 1, 1; a negative x mirrors), turned by rotation radians
    // about rotationCenter (in scaled pixels from the sprite's top-left;
    // null: the corner), then moved by translation (null: 0, 0). Texels are
    // modulated by the ARGB colour. The device's render states, transforms
    // and texture are put back afterwards.
    bool Draw(Texture* texture, const Rect* src, const Vec2* scale, const Vec2* rotationCenter,
              float rotation, const Vec2* translation, uint32_t color);

private:
    explicit Sprite(GraphicsDevice& device);
    GraphicsDevice& m_device;
    std::unique_ptr<VertexBuffer> m_quad;
};

}  // namespace plat
