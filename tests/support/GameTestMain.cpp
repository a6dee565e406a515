/*
 * Registers the game's types before the tests run, with debug logging enabled.
 */
#include <gtest/gtest.h>

#include "GameTypes.h"
#include "platform/core/Debug.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    sq::Debug::SetEnabled(true);
    sq::RegisterGameTypes();
    return RUN_ALL_TESTS();
}
