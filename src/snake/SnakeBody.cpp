#include "snake/SnakeBody.h"

#include <cmath>

#include "platform/core/Mathf.h"
#include "platform/core/Time.h"

namespace sq {

void SnakeBody::Start()
{
    Straighten();
}

void SnakeBody::Straighten()
{
    trail_.clear();
    if (!head) return;
    const Vector3 back = -transform().forward();
    const size_t points = segments.size() * 4 + 8;
    trail_.reserve(points + 8);
    for (size_t i = 0; i < points; ++i) trail_.push_back(head->position() + back * (spacing * 0.25f * static_cast<float>(i)));
}

void SnakeBody::LateUpdate()
{
    if (!head || segments.empty()) return;
    if (trail_.empty()) Straighten();
    const Vector3 at = head->position();
    const float moved = Vector3::Distance(at, trail_.front());
    if (moved > spacing * 0.25f) {
        // The oldest point falls off the end: the trail's length stays fixed, so no allocation.
        for (size_t i = trail_.size() - 1; i > 0; --i) trail_[i] = trail_[i - 1];
        trail_[0] = at;
        travelled_ += moved;
    } else {
        trail_[0] = at;
    }
    const float speed = Time::deltaTime > 0 ? Mathf::Clamp01(moved / Time::deltaTime / 3.5f) : 0.0f;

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
}

}  // namespace sq
