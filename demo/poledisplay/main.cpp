/*
 * Sets up the simulated pole display: it picks a plain or a GUI application, parses the options,
 * opens the pseudo-terminal and announces its slave path on stdout and, if asked, in a file. Bytes
 * from the terminal go through DisplayProtocol, and each completed amount is printed as a SHOW
 * line. When there is a window, it is redrawn from the protocol's two lines. The PtyMaster, the
 * protocol, the window and the output stream are locals of main, and the receive lambda captures
 * them by reference; they stay alive until exec returns.
 */
#include "displayprotocol.h"
#include "ptymaster.h"
#include "vfdwindow.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cstring>
#include <memory>

int main(int argc, char *argv[])
{
    // The kind of application has to be known before the command line can be parsed.
    const bool headless = std::any_of(argv + 1, argv + argc, [](const char *argument) {
        // Only the exact argument "--headless" counts; "--headless=1" would still start the GUI
        // application.
        return std::strcmp(argument, "--headless") == 0;
    });
    // A headless run creates only a QCoreApplication, so it needs no display server; the widgets
    // below are then never created.
    const std::unique_ptr<QCoreApplication> app
            = headless ? std::make_unique<QCoreApplication>(argc, argv)
                       : std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("orvane-poledisplay"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("A 2-line, 20-character customer pole display on a pseudo-terminal. "
                           "Prints \"DEVICE <path>\" first, then \"SHOW <amount>\" for each "
                           "amount shown."));
    parser.addHelpOption();
    const QCommandLineOption headlessOption(QStringLiteral("headless"),
                                            QStringLiteral("No window; only log what is shown."));
    const QCommandLineOption deviceFileOption(
            QStringLiteral("device-file"),
            QStringLiteral("Also write the device path to <path>."),
            QStringLiteral("path"));
    parser.addOption(headlessOption);
    parser.addOption(deviceFileOption);
    // QCommandLineParser::process exits the program itself on --help or an unknown option.
    parser.process(*app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    PtyMaster pty;
    if (!pty.open()) {
        err << "orvane-poledisplay: " << pty.errorString() << Qt::endl;
        return 1;
    }
    // The DEVICE line is printed before the device file is written, so a reader of stdout learns
    // the path first.
    out << "DEVICE " << pty.slavePath() << Qt::endl;
    if (parser.isSet(deviceFileOption)) {
        // Written whole or not at all, for whoever watches for the file.
        QSaveFile file(parser.value(deviceFileOption));
        // QSaveFile writes to a temporary file and renames it only on commit, so a failed write
        // leaves no partial file behind.
        if (!file.open(QIODevice::WriteOnly) || file.write(pty.slavePath().toLocal8Bit() + '\n') < 0
            || !file.commit()) {
            err << "orvane-poledisplay: " << file.fileName() << ": " << file.errorString()
                << Qt::endl;
            return 1;
        }
    }

    DisplayProtocol protocol;
    // Stays null in headless mode; the receive lambda checks this before drawing.
    std::unique_ptr<VfdWindow> window;
    if (!headless) {
        window = std::make_unique<VfdWindow>(pty.slavePath());
        // Both lines are blank until the first amount arrives, so the window opens on an empty
        // display.
        window->showLines(protocol.upperLine(), protocol.lowerLine());
        window->show();
    }
    QObject::connect(&pty, &PtyMaster::received, &pty, [&](const QByteArray &bytes) {
        const QStringList shown = protocol.feed(bytes);
        for (const QString &amount : shown)
            out << "SHOW " << amount << Qt::endl;
        // Redraws only when at least one command completed; partial commands and ignored bytes
        // change nothing on screen.
        if (window && !shown.isEmpty())
            window->showLines(protocol.upperLine(), protocol.lowerLine());
    });
    return app->exec();
}
