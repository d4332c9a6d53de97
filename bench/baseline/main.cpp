// A bare QWebEngineView that loads one address: what any Qt program showing the same page costs.
// Prints "LOADED ok <ms>" or "LOADED failed <ms>" at loadFinished, the time being CLOCK_REALTIME
// in milliseconds, then exits; with --stay it keeps the page open until SIGTERM or SIGINT, and
// then closes as cleanly as the shell does.

#include <QApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <QUrl>
#include <QWebEngineView>

#include <chrono>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};

void writeToPipe(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

double realtimeMilliseconds()
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(sinceEpoch).count();
}

} // namespace

int main(int argc, char *argv[])
{
    // As the shell does: the engine's widgets share the application's GL context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    bool stay = false;
    QUrl url;
    const QStringList arguments = app.arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // Everything after this marker belongs to the engine.
        if (argument == u"--webEngineArgs")
            break;
        if (argument == u"--stay")
            stay = true;
        else if (!argument.startsWith(u'-'))
            url = QUrl(argument);
    }
    QTextStream err(stderr);
    if (!url.isValid() || url.isRelative()) {
        err << "usage: orvane-bench-baseline [--stay] URL [--webEngineArgs ENGINE-SWITCHES]"
            << Qt::endl;
        return 2;
    }

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        err << "orvane-bench-baseline: no signal pipe" << Qt::endl;
        return 1;
    }
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = writeToPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);

    QTextStream out(stdout);
    int exitCode = 0;
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, &app, [&](bool ok) {
        out << "LOADED " << (ok ? "ok " : "failed ") << Qt::fixed << qSetRealNumberPrecision(3)
            << realtimeMilliseconds() << Qt::endl;
        exitCode = ok ? 0 : 1;
        if (!stay)
            QCoreApplication::exit(exitCode);
    });
    view.load(url);
    view.showMaximized();
    app.exec();
    return exitCode;
}
