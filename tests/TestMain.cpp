// The main of every test program: Qt's offscreen platform unless told otherwise (the
// discovery run does not see CTest's environment), and one QApplication for the widgets,
// printers and PDF writers the tests need.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
