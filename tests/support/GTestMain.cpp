#include <csignal>

#include <gtest/gtest.h>

// The shared main of the core test programs (widget tests bring their own with a QApplication).
int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
