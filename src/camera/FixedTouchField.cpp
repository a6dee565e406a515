#include "camera/FixedTouchField.h"

namespace sq {

void FixedTouchField::Reflect(Reflector& r)
{
    r.Field("TouchDist", &FixedTouchField::TouchDist);
    r.Field("PointerOld", &FixedTouchField::PointerOld);
    r.Field("PointerId", &FixedTouchField::PointerId);
    r.Field("Pressed", &FixedTouchField::Pressed);
    r.Field("increasing", &FixedTouchField::increasing);
    r.Operation("resetC", &FixedTouchField::resetC);
}

}  // namespace sq
