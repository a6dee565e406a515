/*
 * Turns the touching pairs of a physics step into handler calls by comparing them with the pairs
 * remembered from the step before. AfterStep sorts its inputs, merges them against the stored
 * lists and puts the new state in place before the first handler runs, because a handler may
 * re-enter through Forget. Exits go out first, then enters, stays and new contacts. Forget takes a
 * leaving collider's pairs out of the stored lists and either reports their exits or parks them in
 * held_, which FlushHeldExits empties. The searches and the merge rely on triggers_ and contacts_
 * staying sorted by key.
 */
#include "platform/physics/PhysicsEvents.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/reflect/TypeInfo.h"

namespace sq {

namespace {

// Handlers may add, disable or destroy anything, this object included. A
// component removed in a frame stays in the list until the frame ends, so the
// ones there now keep their places; one added by a handler hears the next news.
// Types the registry does not know (test helpers) are always visited.
template <class F>
void Deliver(GameObject* go, uint8_t hook, F&& call)
{
    if (!go) return;
    const size_t count = go->components().size();
    for (size_t i = 0; i < count && i < go->components().size(); ++i) {
        Component* c = go->components()[i].get();
        if (!c || !c->isActiveAndEnabled()) continue;
        const TypeInfo& type = c->type();
        if (type.cppType && !(type.hooks & hook)) continue;
        call(*c);
    }
}

// A handle can still point at a component that is no longer attached, so both are tested before
// gameObject() is asked. A null result makes Deliver do nothing.
GameObject* ObjectOf(const Ref<Collider>& c)
{
    return c && c->attached() ? &c->gameObject() : nullptr;
}
GameObject* ObjectOf(const Ref<Rigidbody>& b)
{
    return b && b->attached() ? &b->gameObject() : nullptr;
}

// Key(3, 7) is 0x0000000300000007: Low gives 7, High gives 3. Sorting by key therefore orders
// pairs by the earlier collider first and by the later one second.
uint32_t Low(uint64_t key)
{
    return static_cast<uint32_t>(key & 0xFFFFFFFFu);
}
uint32_t High(uint64_t key)
{
    return static_cast<uint32_t>(key >> 32);
}

}  // namespace

// Binary search over the sorted triggers_. AfterStep asks this right before each enter and stay,
// as an earlier handler may have led to a Forget that removed the pair.
bool PhysicsEvents::Live(uint64_t key) const
{
    auto it = std::lower_bound(triggers_.begin(), triggers_.end(), key,
                               [](const Pair& p, uint64_t k) { return p.key < k; });
    return it != triggers_.end() && it->key == key;
}

void PhysicsEvents::SendTrigger(const Pair& pair, Phase phase)
{
    auto tell = [phase](GameObject* go, const Ref<Collider>& other) {
        Deliver(go, kHookTriggers, [&](Component& c) {
            // Read again for each component, since the handler before may have destroyed the other
            // collider; the remaining ones then hear nothing.
            Collider* o = other.get();
            if (!o) return;
            switch (phase) {
                case Phase::Enter:
                    c.OnTriggerEnter(*o);
                    break;
                case Phase::Stay:
                    c.OnTriggerStay(*o);
                    break;
                case Phase::Exit:
                    c.OnTriggerExit(*o);
                    break;
            }
        });
    };
    auto side = [&](const Ref<Collider>& self, const Ref<Rigidbody>& body, const Ref<Collider>& other) {
        GameObject* own = ObjectOf(self);
        tell(own, other);
        // Without the comparison, a collider on its body's own object would hear the same news
        // twice.
        if (GameObject* bodyObject = ObjectOf(body); bodyObject && bodyObject != own) tell(bodyObject, other);
    };
    // A pair with a destroyed collider goes unreported, exits too, as the handlers take a
    // reference to the other collider.
    if (!pair.a || !pair.b) return;
    side(pair.a, pair.bodyA, pair.b);
    side(pair.b, pair.bodyB, pair.a);
}

void PhysicsEvents::AfterStep(std::vector<Touch>& triggers, std::vector<Contact>& contacts)
{
    // Triggers: merge the sorted old and new pair lists.
    auto touchKey = [](const Touch& t) { return Key(t.serialA, t.serialB); };
    std::sort(triggers.begin(), triggers.end(),
              [&](const Touch& x, const Touch& y) { return touchKey(x) < touchKey(y); });
    // Sorting brought repeats together, so a pair found twice in a step counts as one overlap.
    triggers.erase(std::unique(triggers.begin(), triggers.end(),
                               [&](const Touch& x, const Touch& y) { return touchKey(x) == touchKey(y); }),
                   triggers.end());

    std::vector<Pair>& next = next_;
    std::vector<Pair>& exits = exits_;
    std::vector<Pair>& enters = enters_;
    std::vector<Pair>& stays = stays_;
    next.clear();
    exits.clear();
    enters.clear();
    stays.clear();
    size_t i = 0, k = 0;
    // Old keys 1, 4 against new keys 4, 6: 1 is only in the old list and exits, 4 is in both and
    // stays, 6 is only in the new list and enters. The smaller key is taken each time, so next
    // comes out sorted without a sort of its own.
    while (i < triggers_.size() || k < triggers.size()) {
        const bool takeOld =
            k == triggers.size() || (i < triggers_.size() && triggers_[i].key < touchKey(triggers[k]));
        const bool same = !takeOld && i < triggers_.size() && triggers_[i].key == touchKey(triggers[k]);
        if (takeOld) {
            exits.push_back(std::move(triggers_[i++]));
        } else if (same) {
            // Copied first, because the move on the next line empties the old pair.
            stays.push_back(triggers_[i]);
            next.push_back(std::move(triggers_[i++]));
            ++k;
        } else {
            const Touch& t = triggers[k++];
            Pair p{touchKey(t), Ref<Collider>(t.a), Ref<Collider>(t.b), Ref<Rigidbody>(t.bodyA),
                   Ref<Rigidbody>(t.bodyB)};
            enters.push_back(p);
            next.push_back(std::move(p));
        }
    }
    // From here triggers_ is this step's state: Live and Forget, reached from the handlers below,
    // work on it, and Forget cannot report an exiting pair a second time.
    triggers_.swap(next);

    // Contacts: only the new pairs are news. Take weak handles of everything
    // before the first call, since a handler may destroy what a later one names.
    std::stable_sort(contacts.begin(), contacts.end(), [](const Contact& x, const Contact& y) {
        // Stable, so the manifolds of one pair keep the order they arrived in.
        return Key(x.pair.serialA, x.pair.serialB) < Key(y.pair.serialA, y.pair.serialB);
    });
    struct Pending {
        Ref<Collider> a, b;
        Ref<Rigidbody> bodyA, bodyB;
        std::vector<ContactPoint> points;  // as seen from a
        Vector3 velocityA, velocityB;
    };
    std::vector<uint64_t>& keys = keys_;
    keys.clear();
    std::vector<Pending> news;  // new contacts only: empty, and free, in a steady state
    // Each round takes one run of equal keys, from c up to end, so several manifolds of a pair
    // become one piece of news with their points joined. Keys are appended in rising order, which
    // leaves contacts_ sorted after the swap.
    for (size_t c = 0; c < contacts.size();) {
        const uint64_t key = Key(contacts[c].pair.serialA, contacts[c].pair.serialB);
        size_t end = c;
        while (end < contacts.size() && Key(contacts[end].pair.serialA, contacts[end].pair.serialB) == key)
            ++end;
        keys.push_back(key);
        // contacts_ still holds the previous step's keys here. A pair that stays in touch is no
        // news; one that parted for a step is new again.
        if (!std::binary_search(contacts_.begin(), contacts_.end(), key)) {
            const Contact& first = contacts[c];
            Pending p{Ref<Collider>(first.pair.a),
                      Ref<Collider>(first.pair.b),
                      Ref<Rigidbody>(first.pair.bodyA),
                      Ref<Rigidbody>(first.pair.bodyB),
                      {},
                      first.velocityA,
                      first.velocityB};
            for (size_t j = c; j < end; ++j) {
                for (int k = 0; k < contacts[j].count; ++k) {
                    const Point& pt = contacts[j].points[static_cast<size_t>(k)];
                    // The raw collider pointers stored here are not read later; side fills in its
                    // own from the weak handles.
                    p.points.push_back({pt.position, pt.normal, first.pair.a, first.pair.b, pt.separation});
                }
            }
            news.push_back(std::move(p));
        }
        c = end;
    }
    contacts_.swap(keys);

    for (const Pair& p : exits)
        SendTrigger(p, Phase::Exit);
    for (const Pair& p : enters) {
        // If a handler has made one of the colliders leave meanwhile, Forget has already taken
        // over the pair's exit, and an enter sent now would come after it.
        if (Live(p.key)) SendTrigger(p, Phase::Enter);
    }
    for (const Pair& p : stays) {
        if (Live(p.key)) SendTrigger(p, Phase::Stay);
    }

    for (const Pending& p : news) {
        auto side = [](const Ref<Collider>& self, const Ref<Rigidbody>& selfBody, const Ref<Collider>& other,
                       const Ref<Rigidbody>& otherBody, const std::vector<ContactPoint>& points, bool flip,
                       Vector3 relative) {
            // Handlers called for the first side may have destroyed either collider; the second
            // side is then told nothing.
            if (!self || !other) return;
            Collision hit;
            hit.collider = other.get();
            hit.rigidbody = otherBody.get();
            hit.gameObject = &other->gameObject();
            hit.transform = otherBody ? &otherBody->transform() : &other->transform();
            hit.relativeVelocity = relative;
            hit.contacts.reserve(points.size());
            for (const ContactPoint& cp : points) {
                // Stored normals point from b toward a. Negating them for b's side makes the
                // normal point toward the receiver on both sides.
                hit.contacts.push_back(
                    {cp.point, flip ? -cp.normal : cp.normal, self.get(), other.get(), cp.separation});
            }
            GameObject* to = selfBody ? ObjectOf(selfBody) : ObjectOf(self);
            Deliver(to, kHookCollisions, [&](Component& c) {
                // hit carries raw pointers, so both colliders are checked again before each
                // component.
                if (self && other) c.OnCollisionEnter(hit);
            });
        };
        // With A moving at (0, -3, 0) against a resting B, A's side gets (0, -3, 0) and B's side
        // gets (0, 3, 0).
        side(p.a, p.bodyA, p.b, p.bodyB, p.points, false, p.velocityA - p.velocityB);
        side(p.b, p.bodyB, p.a, p.bodyA, p.points, true, p.velocityB - p.velocityA);
    }
}

void PhysicsEvents::Forget(uint32_t serial, bool hold)
{
    auto involves = [serial](uint64_t key) { return High(key) == serial || Low(key) == serial; };
    // Marks where this collider's exits begin. With 2 exits already waiting and 3 added, first is
    // 2: without hold, the last 3 are told and the first 2 stay.
    const size_t first = held_.size();
    for (Pair& p : triggers_) {
        if (involves(p.key)) held_.push_back(p);
    }
    triggers_.erase(
        std::remove_if(triggers_.begin(), triggers_.end(), [&](const Pair& p) { return involves(p.key); }),
        triggers_.end());
    // Ended contacts send no message; only their keys go.
    contacts_.erase(std::remove_if(contacts_.begin(), contacts_.end(), involves), contacts_.end());
    if (hold || held_.size() == first) return;
    // Told now: this collider's exits only; ones held earlier keep waiting for their flush.
    std::vector<Pair> now(std::make_move_iterator(held_.begin() + static_cast<long>(first)),
                          std::make_move_iterator(held_.end()));
    held_.resize(first);
    // Walks a local list, as a handler that causes another Forget may append to held_.
    for (const Pair& p : now)
        SendTrigger(p, Phase::Exit);
}

void PhysicsEvents::FlushHeldExits()
{
    // A handler may make a collider leave too, holding more: those go round again.
    while (!held_.empty()) {
        // Swapped out so that a Forget caused by a handler appends to held_ and not to the list
        // being walked.
        std::vector<Pair> batch;
        batch.swap(held_);
        for (const Pair& p : batch)
            SendTrigger(p, Phase::Exit);
    }
}

}  // namespace sq
