#pragma once

namespace sq {

// Registers the world generators' components and records with the type registry.
void RegisterWorldTypes();

}  // namespace sq
