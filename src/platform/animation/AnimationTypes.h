#pragma once

namespace sq {

// Makes the animation module's components known to scene files and the console.
void RegisterAnimationTypes();

}  // namespace sq
