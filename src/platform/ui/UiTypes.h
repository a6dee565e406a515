#pragma once

namespace sq {

// Registers the user interface's components and records for scene files and
// the console.
void RegisterUiTypes();

}  // namespace sq
