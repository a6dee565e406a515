/*
 * Fills the shared registries for the interface: a resolver that finds a font by its name, then
 * one registration for each record and component type.
 */
#include "platform/ui/UiTypes.h"

#include "platform/core/Assets.h"
#include "platform/reflect/AssetResolvers.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ColorBlock.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/DropdownOption.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Minimap.h"
#include "platform/ui/MinimapMarker.h"
#include "platform/ui/PersistentCall.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace sq {

void RegisterUiTypes()
{
    // The return type is spelled out so that the lambda hands back the common Object pointer and
    // not a Font pointer.
    AssetResolvers::Register("Font", [](std::string_view n) -> Object* { return Assets::Named<Font>(n); });
    // The three records come first, ahead of the components; PersistentCall, for one, is the
    // element type of the onValueChanged property of Toggle and Slider.
    TypeRegistry::Register<PersistentCall>();
    TypeRegistry::Register<ColorBlock>();
    TypeRegistry::Register<DropdownOption>();
    TypeRegistry::Register<Canvas>();
    TypeRegistry::Register<RectTransform>();
    TypeRegistry::Register<Text>();
    TypeRegistry::Register<Image>();
    TypeRegistry::Register<Button>();
    TypeRegistry::Register<Toggle>();
    TypeRegistry::Register<Slider>();
    TypeRegistry::Register<Dropdown>();
    TypeRegistry::Register<Joystick>();
    TypeRegistry::Register<MinimapMarker>();
    TypeRegistry::Register<Minimap>();
}

}  // namespace sq
