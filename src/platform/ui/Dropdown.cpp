/*
 * Keeps a chosen index into a list of options, mirrors it in the caption, and builds the pop-up
 * list on demand. Value changes from code, scene data and picks all pass through Set(), which
 * clamps, refreshes the caption and then notifies if asked. Show() clones the template into a list
 * with one row per option and puts a blocker behind it; the listeners on both lead back to Hide().
 * The reference to the open list doubles as the expanded state.
 */
#include "platform/ui/Dropdown.h"

#include "platform/core/Debug.h"
#include "platform/core/GameObject.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Toggle.h"

namespace sq {

namespace {
// Over everything else on screen, as an open list must be; the blocker just below it.
constexpr int32_t kListOrder = 30000;
}  // namespace

void DropdownOption::Reflect(Reflector& r)
{
    r.Field("text", &DropdownOption::text);
    r.Field("image", &DropdownOption::image);
}

void Dropdown::Reflect(Reflector& r)
{
    r.Base<Selectable>();
    r.Field("options", &Dropdown::options);
    r.Field("captionText", &Dropdown::captionText);
    r.Field("captionImage", &Dropdown::captionImage);
    r.Field("template", &Dropdown::listTemplate);
    // The setter clamps against the options present at that moment, so a value applied while there
    // are none becomes 0.
    r.Property("value", &Dropdown::value, &Dropdown::SetValueWithoutNotify);
    r.Property("onValueChanged", &Dropdown::changeCalls, &Dropdown::setChangeCalls);
}

void Dropdown::setValue(int32_t v)
{
    Set(v, true);
}

void Dropdown::SetValueWithoutNotify(int32_t v)
{
    Set(v, false);
}

void Dropdown::Set(int32_t v, bool notify)
{
    const int32_t last = static_cast<int32_t>(options.size()) - 1;
    // With three options last is 2, so 7 becomes 2 and -1 becomes 0. If the clamped result is
    // already the current value, nothing is refreshed or notified.
    v = last < 0 ? 0 : v < 0 ? 0 : v > last ? last : v;
    if (v == value_) return;
    value_ = v;
    // The value and caption are updated before the listeners run, so a listener that reads them
    // sees the new choice.
    RefreshShownValue();
    if (notify) onValueChanged.InvokeFrom(this, value_);
}

void Dropdown::RefreshShownValue()
{
    // The options are public and may have shrunk since the value was set; an index past the end
    // then blanks the caption instead of reading out of bounds.
    const DropdownOption* shown = value_ >= 0 && value_ < static_cast<int32_t>(options.size())
                                      ? &options[static_cast<size_t>(value_)]
                                      : nullptr;
    if (Text* t = captionText.get()) t->text = shown ? shown->text : "";
    if (Image* i = captionImage.get()) {
        i->sprite = shown ? shown->image : Ref<Sprite>();
        // An option without an image turns the caption image off rather than leaving it enabled
        // with no sprite.
        i->setEnabled(shown && shown->image);
    }
}

void Dropdown::AddOptions(const std::vector<std::string>& texts)
{
    for (const std::string& t : texts)
        options.push_back({t, {}});
    // The value may already point at an option that has only now been added, such as index 0 of a
    // list that was empty.
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<DropdownOption>& more)
{
    options.insert(options.end(), more.begin(), more.end());
    RefreshShownValue();
}

void Dropdown::ClearOptions()
{
    options.clear();
    // Written directly rather than through Set(), so clearing runs no listeners even if the value
    // was not 0.
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::OnEnable()
{
    Selectable::OnEnable();
    RefreshShownValue();
}

void Dropdown::OnDisable()
{
    // The blocker sits under the root canvas, not under this object, so it would stay behind and
    // go on covering the screen if it were not removed here.
    Hide();
    Selectable::OnDisable();
}

void Dropdown::OnPointerClick(PointerEventData&)
{
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::Show()
{
    if (IsExpanded() || !isActiveAndEnabled() || !IsInteractable()) return;
    RectTransform* tmpl = listTemplate.get();
    if (!tmpl) {
        Debug::LogError("Dropdown: no list template; the list cannot open", this);
        return;
    }
    Toggle* itemTemplate = tmpl->gameObject().GetComponentInChildren<Toggle>(true);
    if (!itemTemplate || itemTemplate->attached() == false || !itemTemplate->transform().parent()) {
        Debug::LogError("Dropdown: the list template holds no Toggle item", this);
        return;
    }
    // Without a canvas there is no blocker: the list still opens, but a click elsewhere does not
    // close it.
    Canvas* root = GetComponent<Canvas>();
    if (Canvas* c = gameObject().GetComponentInParent<Canvas>()) root = c->rootCanvas();

    // The blocker: a clear full-screen button under the list that closes it.
    const Ref<Dropdown> self(this);
    if (root) {
        GameObject& blocker = GameObject::Create("Blocker", &root->transform());
        auto& rt = blocker.AddComponent<RectTransform>();
        // Anchors at opposite corners with no extra size stretch the blocker over the whole root
        // canvas.
        rt.anchorMin = {0, 0};
        rt.anchorMax = {1, 1};
        rt.sizeDelta = {0, 0};
        auto& canvas = blocker.AddComponent<Canvas>();
        canvas.overrideSorting = true;
        canvas.sortingOrder = kListOrder - 1;
        blocker.AddComponent<Image>().color = Color::clear();
        // The listener holds a Ref instead of a bare pointer and tests it, because the blocker may
        // outlive the dropdown.
        blocker.AddComponent<Button>().onClick.AddListener([self] {
            if (self) self->Hide();
        });
        blocker_ = &blocker;
    }

    // The copy goes under the template's own parent, and the template itself is left untouched for
    // the next opening.
    GameObject& list = Instantiate(tmpl->gameObject(), tmpl->transform().parent());
    list.name = "Dropdown List";
    Canvas* listCanvas = list.GetComponent<Canvas>();
    if (!listCanvas) listCanvas = &list.AddComponent<Canvas>();
    listCanvas->overrideSorting = true;
    listCanvas->sortingOrder = kListOrder;
    list_ = &list;

    // The copy's item stands for every option, one below the other.
    Toggle* item = list.GetComponentInChildren<Toggle>(true);
    Transform* items = item->transform().parent();
    RectTransform* itemRect = item->GetComponent<RectTransform>();
    const float step = itemRect ? itemRect->rect().height : 20;
    for (size_t i = 0; i < options.size(); ++i) {
        GameObject& row = Instantiate(item->gameObject(), items);
        row.name = "Item " + std::to_string(i) + ": " + options[i].text;
        row.SetActive(true);
        if (auto* rt = row.GetComponent<RectTransform>()) {
            // Rows run downwards from the item's own position: with the item at y -10 and height
            // 30, row 2 lands at -10 - 60 = -70.
            rt->anchoredPosition.y =
                (itemRect ? itemRect->anchoredPosition.y : 0) - step * static_cast<float>(i);
        }
        if (Text* label = row.GetComponentInChildren<Text>(true)) label->text = options[i].text;
        auto* toggle = row.GetComponent<Toggle>();
        // Marks the current choice before the listener is attached and without notifying, so
        // building the list never counts as a pick.
        toggle->SetIsOnWithoutNotify(static_cast<int32_t>(i) == value_);
        const auto index = static_cast<int32_t>(i);
        // The new toggle state is ignored: clicking the row that is already on switches it off,
        // yet still counts as picking it, so the list closes with the value unchanged.
        toggle->onValueChanged.AddListener([self, index](bool) {
            if (!self) return;
            self->setValue(index);
            self->Hide();
        });
    }
    // The item served only as the pattern for the rows, so it is hidden once the last copy is
    // made; otherwise it would show as an extra entry.
    item->gameObject().SetActive(false);
    list.SetActive(true);
}

bool Dropdown::IsExpanded() const
{
    return static_cast<bool>(list_);
}

void Dropdown::Hide()
{
    if (GameObject* l = list_.get()) Destroy(*l);
    if (GameObject* b = blocker_.get()) Destroy(*b);
    // Clearing the references here makes IsExpanded() false as soon as this returns. With no list
    // open both are null already and the call does nothing.
    list_ = nullptr;
    blocker_ = nullptr;
}

}  // namespace sq
