#include "gameplay/FPSCounter.h"

#include <string>

#include "platform/core/Time.h"

namespace sq {

static_assert(FPSCounter::fpsMeasurePeriod == 0.3f, "the rate is counted as frames * 10 / 3");

void FPSCounter::OnEnable()
{
    if (enabledBefore_) return;
    enabledBefore_ = true;
    m_FpsNextPeriod = Time::realtimeSinceStartup + fpsMeasurePeriod;
}

void FPSCounter::Update()
{
    m_FpsAccumulator += 1;
    if (Time::realtimeSinceStartup > m_FpsNextPeriod) {
        // Frames / 0.3 s in whole numbers: the float quotient of 18 / 0.3 is 59.99..., truncated to 59.
        m_CurrentFps = static_cast<int32_t>(static_cast<int64_t>(m_FpsAccumulator) * 10 / 3);
        if (fpsText) fpsText->text = "FPS:" + std::to_string(m_CurrentFps);
        m_FpsAccumulator = 0;
        // From the end of the last period, not from now, so late frames do not shift the measure.
        m_FpsNextPeriod += fpsMeasurePeriod;
    }
}

void FPSCounter::Reflect(Reflector& r)
{
    r.Field("fpsText", &FPSCounter::fpsText);
    r.Field("m_FpsAccumulator", &FPSCounter::m_FpsAccumulator);
    r.Field("m_FpsNextPeriod", &FPSCounter::m_FpsNextPeriod);
    r.Field("m_CurrentFps", &FPSCounter::m_CurrentFps);
}

}  // namespace sq
