#pragma once

#include <cstdint>

namespace sq {

// A render-world entity: a slot and the generation it was handed out in. A
// handle to a freed slot stays stale even after the slot is reused.
struct RenderHandle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no entity

    bool valid() const { return generation != 0; }
    bool operator==(const RenderHandle&) const = default;
};

}  // namespace sq
