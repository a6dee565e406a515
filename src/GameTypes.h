#pragma once

namespace sq {

// Registers every component and record type that scene files, delayed
// calls and the console can name: the engine's and the game's.
void RegisterGameTypes();

} // namespace sq
