#include <gtest/gtest.h>

#include "engine/services/log.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Tests read the log through LogCapture; the terminal stays readable.
    eng::Log::setStandardErrorEnabled(false);
    return RUN_ALL_TESTS();
}
