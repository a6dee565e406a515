#pragma once

namespace sq {

// Makes the particles module's components known to scene files and the console.
void RegisterParticlesTypes();

}  // namespace sq
