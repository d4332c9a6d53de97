/*
 * Sends a process with any "--type=" argument down the engine-subprocess path; every other process
 * becomes the browser.
 */
#include "enginemain.h"
#include "engineswitches.h"

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (isEngineSubprocess(arguments))
        return runEngineSubprocess(argc, argv);
    return runBrowserProcess(argc, argv);
}
