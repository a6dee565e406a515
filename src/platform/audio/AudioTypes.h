#pragma once

namespace sq {

// Makes the audio components known to scene files and the console.
void RegisterAudioTypes();

}  // namespace sq
