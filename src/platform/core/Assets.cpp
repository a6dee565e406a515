#include "platform/core/Assets.h"

namespace sq {

std::vector<std::unique_ptr<Asset>>& Assets::library()
{
    // Never destroyed: weak handles held in class-wide fields may still
    // point here during static destruction.
    static auto* assets = new std::vector<std::unique_ptr<Asset>>;
    return *assets;
}

}  // namespace sq
