/*
 * Registers the engine's types before the tests run, with debug logging enabled.
 */
#include <gtest/gtest.h>

#include "platform/core/Debug.h"
#include "platform/reflect/EngineTypes.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    sq::Debug::SetEnabled(true);
    sq::RegisterEngineTypes();
    return RUN_ALL_TESTS();
}
