/*
 * Gives ORVANE_HOME made absolute when it is set and non-empty, otherwise the executable's folder.
 */
#include "orvanehome.h"

#include <QCoreApplication>
#include <QDir>

QString orvaneHomeDir()
{
    const QString home = qEnvironmentVariable("ORVANE_HOME");
    if (!home.isEmpty())
        return QDir(home).absolutePath();
    return orvaneProgramDir();
}

QString orvaneProgramDir()
{
    return QCoreApplication::applicationDirPath();
}
