#pragma once

#include <cstdint>

namespace sq {

class EnumReflector;

// The app-state notification: the app came to the front or went behind.
enum class AppState : int32_t { Foreground = 0, Background = 1 };

void ReflectEnum(EnumReflector& r, AppState*);
const char* AppStateName(AppState state);  // "Foreground", "Background"

}  // namespace sq
