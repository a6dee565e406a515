#include "snake/SnakeBody.h"

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Time.h"

namespace sq {

void SnakeBody::Start()
{
    LayAtRest();
}

void SnakeBody::LayAtRest()
{
    trail_.clear();
    if (!head) return;
    const size_t points = segments.size() * 4 + 8;
    trail_.reserve(points + 8);
    const float step = spacing * 0.25f;
    const Vector3 up = transform().up();
    Vector3 at = head->position();
    for (size_t i = 0; i < points; ++i) {
        // The neck comes down from a raised head to the lying body.
        const float s = step * static_cast<float>(i);
        const float lowered = restNeck > 0 ? Mathf::SmoothStep(0, 1, s / restNeck) : 1.0f;
        trail_.push_back(at - up * (restRaise * lowered));
        // The heading swings about straight back as a sine of the length laid.
        const float swing = restWaveLength > 0 ? restSwing * std::sin(s / restWaveLength * 6.2832f) : 0.0f;
        at += Quaternion::AngleAxis(swing, up) * -transform().forward() * step;
    }
}

void SnakeBody::LateUpdate()
{
    if (!head || segments.empty()) return;
    if (!followPath) {
        // Children of the model, the segments turn with it once laid.
        if (!laid_) {
            LayAtRest();
            PlaceSegments(0);
            laid_ = true;
        }
        return;
    }
    if (trail_.empty()) LayAtRest();
    const Vector3 at = head->position();
    const float moved = Vector3::Distance(at, trail_.front());  // this frame
    // The front point is the head itself; once it is a quarter spacing past
    // the last laid point, where it was last frame is laid down behind it.
    // (Measured from the front, a head slower than a quarter spacing per
    // frame never laid a point, and the body stretched back to where it began.)
    if (trail_.size() > 1 && Vector3::Distance(at, trail_[1]) > spacing * 0.25f) {
        // The oldest point falls off the end: the trail's length stays fixed, so no allocation.
        for (size_t i = trail_.size() - 1; i > 0; --i) trail_[i] = trail_[i - 1];
    }
    trail_[0] = at;
    travelled_ += moved;
    PlaceSegments(Time::deltaTime > 0 ? Mathf::Clamp01(moved / Time::deltaTime / 3.5f) : 0.0f);
}

void SnakeBody::PlaceSegments(float speed)
{
    // Walk the trail, dropping a segment every `spacing` metres.
    size_t next = 0;
    float along = 0;
    Vector3 previous = trail_[0];
    for (size_t i = 1; i < trail_.size() && next < segments.size(); ++i) {
        const float step = Vector3::Distance(trail_[i], previous);
        while (next < segments.size() && along + step >= spacing * static_cast<float>(next + 1)) {
            const float t = step > 0 ? (spacing * static_cast<float>(next + 1) - along) / step : 0.0f;
            const Vector3 p = Vector3::Lerp(previous, trail_[i], t);
            const Vector3 dir = (previous - trail_[i]).normalized();
            const Vector3 side = Vector3::Cross(Vector3::up(), dir).normalized();
            const float phase = (travelled_ - spacing * static_cast<float>(next + 1)) / slitherWavelength * 6.2832f;
            const float fade = static_cast<float>(next + 1) / static_cast<float>(segments.size());
            if (Transform* seg = segments[next].get()) {
                seg->setPosition(p + side * (std::sin(phase) * slitherAmplitude * speed * fade));
                if (dir.sqrMagnitude() > 0) seg->setRotation(Quaternion::LookRotation(dir));
            }
            ++next;
        }
        along += step;
        previous = trail_[i];
    }
    // A trail too short (just spawned, teleported): the rest trail behind in a line.
    for (; next < segments.size(); ++next) {
        if (Transform* seg = segments[next].get())
            seg->setPosition(previous - transform().forward() * spacing);
    }
}

void SnakeBody::Reflect(Reflector& r)
{
    r.Field("head", &SnakeBody::head);
    r.Field("segments", &SnakeBody::segments);
    r.Field("spacing", &SnakeBody::spacing);
    r.Field("slitherAmplitude", &SnakeBody::slitherAmplitude);
    r.Field("slitherWavelength", &SnakeBody::slitherWavelength);
    r.Field("followPath", &SnakeBody::followPath);
    r.Field("restSwing", &SnakeBody::restSwing);
    r.Field("restWaveLength", &SnakeBody::restWaveLength);
    r.Field("restRaise", &SnakeBody::restRaise);
    r.Field("restNeck", &SnakeBody::restNeck);
}

}  // namespace sq
