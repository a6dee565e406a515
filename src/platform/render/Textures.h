#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sq {

class Sprite;
class Texture;

// The run's textures and sprites by name, as scene files write them
// ("mainTexture": "bark", "sprite": "UIButton"). A name is, in this order:
//   one of the generated interface pictures: "UICard" (a rounded card),
//   "UIButton" (a rounded button), "UICircle", "UIRing", "UIWhite", the minimap's "AnimalMarker",
//   "AnimalMarkerDead" and "MapPlayer", "UILock" (a padlock), "UIPaw" (a paw print), and the
//   particles' soft round glow
//   "ParticleSoft";
//   a PNG file "textures/NAME.png" under the assets folder, read once;
//   else a texture game code or a content generator fills in (skins).
// A sprite of a name shows the whole texture of the same name; the generated
// card and button carry borders, so they slice without stretching corners.
class Textures {
public:
    static Texture* Find(std::string_view name);
    static Sprite* FindSprite(std::string_view name);

    // Reads a PNG (any channel count becomes RGBA); logs and returns false on failure.
    static bool LoadPng(const std::string& path, Texture& into);
    // Writes RGBA rows from the top as a PNG; logs and returns false on failure.
    static bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);
    // Fills `into` with a generated interface picture; false if the name is not one.
    static bool Generate(std::string_view name, Texture& into);
};

}  // namespace sq
