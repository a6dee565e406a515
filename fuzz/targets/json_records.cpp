// The JSON records reader over every record the game stores in a file. The
// first byte picks the record. A record read successfully writes out text that
// reads back to the same record; a refused text leaves the record untouched.
#include <cstdlib>
#include <string_view>

#include "FuzzSupport.h"
#include "platform/storage/JsonUtility.h"
#include "records/PlayerData.h"
#include "records/PlayerGameSettings.h"
#include "records/UnlockedStats.h"

namespace {

template <class T>
void RoundTrip(std::string_view text)
{
    using sq::JsonUtility;
    T record{};
    const std::string before = JsonUtility::ToJson(record, true);
    std::string error;
    if (!JsonUtility::FromJsonOverwrite(text, record, &error)) {
        if (JsonUtility::ToJson(record, true) != before) std::abort();
        if (error.empty()) std::abort();  // a refusal must say why
        return;
    }
    const std::string written = JsonUtility::ToJson(record, true);
    T reread{};
    if (!JsonUtility::FromJsonOverwrite(written, reread, &error)) std::abort();
    if (JsonUtility::ToJson(reread, true) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 3) {
    case 0: RoundTrip<sq::PlayerGameSettings>(text); break;
    case 1: RoundTrip<sq::PlayerData>(text); break;
    case 2: RoundTrip<sq::UnlockedStats>(text); break;
    }
    return 0;
}
