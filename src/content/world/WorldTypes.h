#pragma once

namespace sq {

// Registers the world generators' components and records with the type
// registry, and the worlds' ambient sounds with AudioClips.
void RegisterWorldTypes();

}  // namespace sq
