/*
 * Ties a component to the running engine: switching it on and off, and handing its coroutines and
 * delayed calls to the scheduler. Invoke and InvokeRepeating both resolve the operation's name
 * through FindCallable first, so a wrong name is logged at the call and nothing is scheduled. The
 * destructor takes the component out of the engine and the scheduler again.
 */
#include "platform/core/Component.h"

#include <algorithm>

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

Component::~Component()
{
    // A component may be destroyed when there is no engine, and then there is nothing to leave.
    Engine* e = Engine::currentOrNull();
    if (!e) return;
    e->Unregister(*this);
    // The runner is gone: drop its entries for good (their frames are freed).
    e->scheduler().ForgetRunner(*this);
}

const TypeInfo& Component::type() const
{
    // typeid gives the most derived class. A hit is cached, while a miss is looked up again on the
    // next call, so a type registered later is still found.
    if (!type_) type_ = TypeRegistry::FindByCppType(typeid(*this));
    if (!type_) {
        // Unregistered and unattached: no fields, no operations.
        static const TypeInfo none = [] {
            TypeInfo t;
            t.name = "Component";
            t.isComponent = true;
            return t;
        }();
        return none;
    }
    return *type_;
}

void Component::setEnabled(bool value)
{
    if (enabled_ == value) return;
    enabled_ = value;
    // In these states only the wish in enabled_ is recorded, and no enabling or disabling runs
    // from here.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_ || destroying_) return;
    // An awake component switches at once, inside a deferred-lifecycle scope
    // or not: only components not yet awake wait for the scope to close.
    Engine& e = Engine::current();
    // onEnabled_ tells whether enabling has really happened, so neither switch is carried out
    // twice.
    if (value && !onEnabled_) e.EnableComponent(*this);
    if (!value && onEnabled_) e.DisableComponent(*this);
}

bool Component::isActiveAndEnabled() const
{
    // A component whose enabled_ is true under an inactive object has not been switched on by
    // setEnabled, so this flag is the one to ask.
    return onEnabled_;
}

void Component::StartCoroutine(Coroutine sequence)
{
    Engine::current().scheduler().StartSequence(*this, std::move(sequence));
}

void Component::StopAllCoroutines()
{
    Engine::current().scheduler().StopSequencesOf(*this);
}

namespace {
const OperationInfo* FindCallable(const Component& c, std::string_view name)
{
    if (!c.attached()) return nullptr;  // a loose component has no type to look in
    const OperationInfo* op = c.type().FindOperation(name);
    if (!op) {
        Debug::LogError(
            "Trying to Invoke method: " + c.type().name + "." + std::string(name) + " couldn't be called.",
            &c);
        return nullptr;
    }
    // A delayed call carries no arguments, so only operations without parameters qualify.
    if (!op->parameters.empty()) {
        Debug::LogError("Trying to Invoke method: " + c.type().name + "." + std::string(name) +
                            " couldn't be called: it takes arguments.",
                        &c);
        return nullptr;
    }
    return op;
}
}  // namespace

void Component::Invoke(std::string_view operation, float delay)
{
    const OperationInfo* op = FindCallable(*this, operation);
    if (!op) return;
    Engine& e = Engine::current();
    // A negative delay counts as zero: at game time 10, a delay of 2 is due at 12 and one of -1 at
    // 10. The final 0 is the repeat rate, for a single call.
    e.scheduler().Invoke(*this, *op, e.gameTime() + std::max(0.0f, delay), 0.0f);
}

void Component::InvokeRepeating(std::string_view operation, float delay, float repeatRate)
{
    const OperationInfo* op = FindCallable(*this, operation);
    if (!op) return;
    // Invoke passes a rate of 0 for a single call, so a repeating one must be above it.
    if (repeatRate <= 0) {
        Debug::LogError("InvokeRepeating needs a repeat rate above 0: " + std::string(operation), this);
        return;
    }
    Engine& e = Engine::current();
    e.scheduler().Invoke(*this, *op, e.gameTime() + std::max(0.0f, delay), repeatRate);
}

void Component::CancelInvoke()
{
    Engine::current().scheduler().CancelInvokes(*this, {});
}

void Component::CancelInvoke(std::string_view operation)
{
    // An empty name is how the overload above asks for all calls, so it is stopped here and
    // cancels nothing.
    if (!operation.empty()) Engine::current().scheduler().CancelInvokes(*this, operation);
}

bool Component::IsInvoking() const
{
    return Engine::current().scheduler().IsInvoking(*this, {});
}

bool Component::IsInvoking(std::string_view operation) const
{
    // An empty name would ask about any pending call, so it answers false instead.
    return !operation.empty() && Engine::current().scheduler().IsInvoking(*this, operation);
}

}  // namespace sq
