#include <QApplication>
#include <gtest/gtest.h>

namespace {

QtMessageHandler g_previous = nullptr;

// A field name the dataset does not know is a typo in the code: the dataset
// only logs it (a window must not crash), so the tests turn it into a failure.
void failOnUnknownFields(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("has no field")))
        ADD_FAILURE() << "unknown dataset field: " << message.toStdString();
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

// Qt needs its application object before any test touches a widget, a
// locale-aware format or a timer; windows run off screen.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    g_previous = qInstallMessageHandler(failOnUnknownFields);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
