#pragma once

#include <QCoreApplication>

// Tests of Qt objects that need an application object (serial ports, the script engine) share
// one, made on first use and kept for the whole run.
inline void ensureCoreApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "orvane_unit_tests";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *const app = new QCoreApplication(argc, argv);
    Q_UNUSED(app)
}
