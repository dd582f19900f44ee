#include "QtTestApp.h"

#include <QApplication>

QApplication* EnsureTestApp() {
    // Never destroyed: tests may leave windows behind, and tearing Qt down during static
    // destruction would outlive the platform plugin. The pointer stays reachable.
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        static int argc = 1;
        static char name[] = "orvane_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return app;
}
