#pragma once

#include "platform/bridgescheme.h"

#include <QApplication>
#include <QTest>

// A Qt Test main for tests that run real engine pages: the bridge's scheme must be registered
// before the application object exists, and the engine needs its sandbox off to run as root.
#define ORVANE_GUI_TEST_MAIN(TestClass)                                                            \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");                                     \
        BridgeScheme::registerScheme();                                                            \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                                \
        QApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
