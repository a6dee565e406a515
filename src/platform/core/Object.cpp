#include "platform/core/Object.h"

#include <vector>

namespace sq {

namespace {
int32_t g_nextInstanceId = 1;

// Life records are small and churn with objects; a free list keeps their
// allocation off the hot paths once the pool is warm.
// The pool is never destroyed: class-wide handles (`instance` fields) are
// released during static destruction, after a function-local pool would be gone.
struct LifeRecordPool {
    std::vector<detail::LifeRecord*> free;
};
LifeRecordPool& Pool()
{
    static LifeRecordPool* pool = new LifeRecordPool;
    return *pool;
}
}  // namespace

namespace detail {
LifeRecord* AcquireLifeRecord(Object* target)
{
    LifeRecord* r = target->lifeRecord();
    ++r->holders;
    return r;
}

void ReleaseLifeRecord(LifeRecord* record)
{
    if (--record->holders == 0) Pool().free.push_back(record);
}
}  // namespace detail

Object::Object() : instanceId_(g_nextInstanceId++)
{
    auto& pool = Pool();
    if (pool.free.empty()) {
        life_ = new detail::LifeRecord{this, 1};
    } else {
        life_ = pool.free.back();
        pool.free.pop_back();
        *life_ = {this, 1};
    }
}

Object::~Object()
{
    ++destroyed_;
    life_->target = nullptr;
    detail::ReleaseLifeRecord(life_);
}

void Object::ResetInstanceIds()
{
    g_nextInstanceId = 1;
}

}  // namespace sq
