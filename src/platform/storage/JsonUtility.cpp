/*
 * Converts records to and from JSON through their type description. Reading parses the text,
 * checks its outer shape, fills a scratch copy and writes that back only on success.
 */
#include "platform/storage/JsonUtility.h"

#include <memory>

#include "platform/reflect/JsonCodec.h"

namespace sq {

std::string JsonUtility::ToJson(const TypeInfo& type, const void* record, bool prettyPrint)
{
    std::string out;
    json::Write(out, type, record, prettyPrint);
    return out;
}

bool JsonUtility::FromJson(const TypeInfo& type, void* record, std::string_view text, std::string* error)
{
    // The last argument turns parse exceptions off, so bad text comes back as a discarded value.
    auto doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded()) {
        if (error) *error = "not valid JSON";
        return false;
    }
    if (type.kind == ValueKind::Record && !doc.is_object()) {
        if (error) *error = "expected a JSON object for " + type.name;
        return false;
    }
    // Read into a copy so that a file of the wrong shape leaves the record as it was.
    alignas(std::max_align_t) unsigned char stackBuf[512];
    std::unique_ptr<unsigned char[]> heap;
    unsigned char* buf = stackBuf;
    if (type.size > sizeof stackBuf || type.align > alignof(std::max_align_t)) {
        // The extra bytes leave room to move the start up to an aligned address.
        size_t space = type.size + type.align;
        heap.reset(new unsigned char[space]);
        void* at = heap.get();
        buf = static_cast<unsigned char*>(std::align(type.align, type.size, at, space));
    }
    // The buffer is raw memory, so an object must exist before it is assigned. Copying the current
    // record in lets members absent from the text keep their values.
    type.construct(buf);
    type.copy(buf, record);
    std::string why;
    json::ReadOptions options;
    const bool ok = json::Read(doc, type, buf, options, why);
    if (ok) type.copy(record, buf);
    type.destruct(buf);
    if (!ok && error) *error = why;
    return ok;
}

}  // namespace sq
