#pragma once
#include <memory>
#include <string>

#include "engine/math/Color.h"
#include "engine/render/Texture.h"

namespace engine {

// Colour and main texture shared by any number of renderers: changing a material changes
// every renderer that holds it. A renderer's own colour multiplies the material's.
struct Material {
    Color color = Color::white();
    std::shared_ptr<Texture> mainTexture;
    std::string name;

    static std::shared_ptr<Material> Create(Color color = Color::white(),
                                            std::shared_ptr<Texture> mainTexture = nullptr) {
        auto m = std::make_shared<Material>();
        m->color = color;
        m->mainTexture = std::move(mainTexture);
        return m;
    }
};

}  // namespace engine
