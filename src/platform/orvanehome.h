#pragma once

#include <QString>

// The folder that holds Softconfig.ini and the engine's cache folder: the folder of the
// executable, unless the environment variable ORVANE_HOME names another one.
QString orvaneHomeDir();

// The executable's own folder (needs a QCoreApplication).
QString orvaneProgramDir();
