#include "gameplay/TimedText.h"

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace sq {

void TimedText::OnEnable()
{
    if (enabledBefore_) return;
    enabledBefore_ = true;
    currentTime = 0;
}

void TimedText::Update()
{
    currentTime += Time::deltaTime;
    // Strictly past: a frame that lands exactly on the limit still shows it.
    if (currentTime > removeAfterSecs) {
        currentTime = 0;
        gameObject().SetActive(false);
    }
}

void TimedText::Reflect(Reflector& r)
{
    r.Field("removeAfterSecs", &TimedText::removeAfterSecs);
    r.Field("currentTime", &TimedText::currentTime);
}

}  // namespace sq
