#include "platform/services/MainThreadDispatcher.h"

#include "platform/services/PlatformServices.h"

namespace sq {

void MainThreadDispatcher::Enqueue(std::function<void()> action)
{
    if (PlatformServices* s = PlatformServices::live()) {
        s->Post(std::move(action));
    } else if (OnMainThread()) {
        PlatformServices::current().Post(std::move(action));
    }
    // Off the main thread with no engine running there is no next frame to
    // run it in; the action is dropped.
}

}  // namespace sq
