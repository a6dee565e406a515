#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sq::fuzz {

// A private scratch folder for one fuzz process (removed at exit), so a
// target can hand its input to the game's own readers as a file.
const std::string& ScratchDir();

// Writes `bytes` to `name` in the scratch folder and returns its path.
std::string WriteScratch(std::string_view name, const uint8_t* data, size_t size);

// The repository's assets folder, baked in at build time.
std::string SourceAssets();

// Boots one engine for the whole process with every game type registered and
// the log switched off (fuzzing logs millions of rejections; SQ_FUZZ_LOG=1
// switches it on). `assets` is the
// assets folder the engine reads.
void BootEngineOnce(const std::string& assets);

}  // namespace sq::fuzz
