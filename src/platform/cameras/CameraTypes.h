#pragma once

namespace sq {

// Registers the camera components and records for scene files and the console.
void RegisterCameraTypes();

}  // namespace sq
