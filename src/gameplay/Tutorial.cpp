/*
 * Runs the guide as one coroutine: it waits out the delay and any pause, then shows each hint in
 * turn with the time scale at 0 until the hint is no longer active. After the last one it tells
 * the director that the tutorial is complete.
 */
#include "gameplay/Tutorial.h"

#include <iterator>

#include "gameplay/GameManager.h"
#include "gameplay/GameMenu.h"
#include "platform/core/Debug.h"
#include "platform/core/Time.h"

namespace sq {

Coroutine Tutorial::IEGuidePlayer(float delay)
{
    Debug::Log("Launched Player Guide");
    co_await WaitForSeconds{delay};
    while (GameManager::instance && GameManager::instance->isPaused())
        co_await NextFrame{};

    const Ref<GameObject> hints[] = {joystickPanel, sprintPanel, attackPanel, SpecialAttackPanel};
    for (size_t i = 0; i < std::size(hints); ++i) {
        const Ref<GameObject>& panel = hints[i];
        if (panel) panel->SetActive(true);
        Time::timeScale = 0;
        // A panel under an inactive ancestor counts as closed: the player could never see it.
        while (panel && panel->activeInHierarchy())
            co_await NextFrame{};
        // Time runs again before the two-second gap to the next hint. An unset panel skips the
        // waiting loop, so the scale returns to 1 within the same frame.
        Time::timeScale = 1;
        if (i + 1 < std::size(hints)) co_await WaitForSeconds{2};
    }
    if (GameManager::instance) GameManager::instance->CompletedTutorial();
}

void Tutorial::Reflect(Reflector& r)
{
    r.Field("gameMenu", &Tutorial::gameMenu);
    r.Field("joystickPanel", &Tutorial::joystickPanel);
    r.Field("sprintPanel", &Tutorial::sprintPanel);
    r.Field("attackPanel", &Tutorial::attackPanel);
    r.Field("SpecialAttackPanel", &Tutorial::SpecialAttackPanel);
}

}  // namespace sq
