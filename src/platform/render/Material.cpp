/*
 * Names the shaders and a material's fields for reflection, and maps shader-style property names
 * onto the plain fields, each setter accepting a single name and leaving the material unchanged
 * for others.
 */
#include "platform/render/Material.h"

#include <string>

#include "platform/core/Debug.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

void ReflectEnum(EnumReflector& r, Shader*)
{
    r.Value("Lit", Shader::Lit);
    r.Value("Unlit", Shader::Unlit);
    r.Value("Transparent", Shader::Transparent);
    r.Value("Additive", Shader::Additive);
}

void Material::Reflect(Reflector& r)
{
    r.Field("shader", &Material::shader);
    r.Field("color", &Material::color);
    r.Field("mainTexture", &Material::mainTexture);
    r.Field("mainTextureScale", &Material::mainTextureScale);
}

void Material::SetTexture(std::string_view property, Texture* texture)
{
    if (property != "_MainTex") {
        Debug::LogWarning("Material: no texture property \"" + std::string(property) + "\" (only \"_MainTex\")");
        return;
    }
    mainTexture = texture;
}

Texture* Material::GetTexture(std::string_view property) const
{
    // Unlike the setters, this logs nothing for an unknown name; the null looks the same as an
    // unset texture.
    return property == "_MainTex" ? mainTexture.get() : nullptr;
}

void Material::SetColor(std::string_view property, Color value)
{
    if (property != "_Color") {
        Debug::LogWarning("Material: no colour property \"" + std::string(property) + "\" (only \"_Color\")");
        return;
    }
    color = value;
}

}  // namespace sq
