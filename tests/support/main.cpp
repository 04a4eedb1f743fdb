// Default main for the suites: a core application so that event loops, timers and
// QCoro work. A suite that needs a GUI application defines its own main.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
