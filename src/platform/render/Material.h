#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/Color.h"
#include "platform/core/Ref.h"
#include "platform/core/Texture.h"
#include "platform/core/Vector2.h"

namespace sq {

class EnumReflector;
class Reflector;

// How a surface is shaded. Lit: the sun, the sky's ambient, shadows and fog.
// Unlit: its colour as it is (glowing things, the sky). Transparent: lit and
// blended by alpha, drawn after the opaque world, far to near. Additive:
// unlit light added to what is behind (fire, sparks).
enum class Shader : int32_t { Lit, Unlit, Transparent, Additive };
void ReflectEnum(EnumReflector& r, Shader*);

// What a mesh renderer paints its mesh with: a shader, a colour that tints
// the vertex colours, and a main texture ("_MainTex", where a skin goes).
// A plain value: each renderer has its own, and the renderer notices changes.
struct Material {
    Shader shader = Shader::Lit;
    Color color = Color::white();
    Ref<Texture> mainTexture;  // none: plain colour
    Vector2 mainTextureScale{1, 1};  // texture repeats per unit of the mesh's texture coordinates

    static void Reflect(Reflector& r);

    // By the property names shaders use: "_MainTex" and "_Color". Any other
    // name is refused with a log line.
    void SetTexture(std::string_view property, Texture* texture);
    Texture* GetTexture(std::string_view property) const;
    void SetColor(std::string_view property, Color value);

    bool operator==(const Material& o) const
    {
        return shader == o.shader && color == o.color && mainTexture.get() == o.mainTexture.get() &&
               mainTextureScale.x == o.mainTextureScale.x && mainTextureScale.y == o.mainTextureScale.y;
    }
    bool transparent() const { return shader == Shader::Transparent || shader == Shader::Additive; }
};

}  // namespace sq
