#pragma once

#include <functional>

#include "platform/services/AppState.h"

namespace sq {

// The SDK's app-state notifications: the app went to the background (lost
// focus) or came back. Raised on the SDK's thread, one frame after the focus
// change is seen.
class AppStateEventNotifier {
public:
    // Returns a handle for Unsubscribe.
    static int Subscribe(std::function<void(AppState)> handler);
    static void Unsubscribe(int handle);
};

}  // namespace sq
