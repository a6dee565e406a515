#pragma once

namespace sq {

// Makes the physics components known to scene files and the console.
void RegisterPhysicsTypes();

}  // namespace sq
