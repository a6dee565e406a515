/*
 * Forwards app-state subscriptions to the ad runtime: Subscribe goes through Current, while
 * Unsubscribe does nothing when Live returns null.
 */
#include "platform/services/AppStateEventNotifier.h"

#include "platform/services/AdRuntime.h"

namespace sq {

int AppStateEventNotifier::Subscribe(std::function<void(AppState)> handler)
{
    return AdRuntime::Current().SubscribeAppState(std::move(handler));
}

void AppStateEventNotifier::Unsubscribe(int handle)
{
    if (AdRuntime* ads = AdRuntime::Live()) ads->UnsubscribeAppState(handle);
}

}  // namespace sq
