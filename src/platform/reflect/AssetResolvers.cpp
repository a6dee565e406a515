/*
 * Keeps one process-wide table from target type names to lookup functions; Register fills it, and
 * Find picks the entry for a reference's target type and runs it.
 */
#include "platform/reflect/AssetResolvers.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/reflect/TypeInfo.h"

namespace sq {

namespace {
std::vector<std::pair<std::string, AssetResolvers::Lookup>>& Table()
{
    // Built on the first call, so it exists for whichever Register or Find comes first.
    static std::vector<std::pair<std::string, AssetResolvers::Lookup>> table;
    return table;
}
}  // namespace

void AssetResolvers::Register(std::string_view targetTypeName, Lookup lookup)
{
    for (auto& [name, fn] : Table()) {
        if (name == targetTypeName) {
            fn = lookup;
            return;
        }
    }
    Table().emplace_back(std::string(targetTypeName), lookup);
}

Object* AssetResolvers::Find(const TypeInfo& refType, std::string_view assetName)
{
    if (!refType.targetName) return nullptr;
    for (auto& [name, fn] : Table()) {
        if (name == refType.targetName) {
            Object* o = fn(assetName);
            // Names are unique in the table, so an asset the reference won't accept ends the
            // search with null.
            return o && refType.accepts(o) ? o : nullptr;
        }
    }
    return nullptr;
}

}  // namespace sq
