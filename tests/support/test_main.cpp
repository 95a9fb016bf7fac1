// Runs the tests with the per-user folders pointed at a private temporary
// folder, so that no test reads or changes the real settings of the person
// running them.
#include <gtest/gtest.h>

#include "support/private_home.h"

int main(int argc, char** argv) {
    tavrinex::testing::usePrivateHome();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
