#include "enginemain.h"

#include "engineswitches.h"
#include "platform/bridgescheme.h"
#include "platform/orvanehome.h"
#include "shellprofile.h"
#include "terminationsignals.h"
#include "ui/uOrvane.h"

#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>

#include <memory>
#include <string>
#include <vector>

namespace QtWebEngineCore {
// Exported by the engine library: runs a subprocess of the engine to its end.
int processMain(int argc, const char **argv);
} // namespace QtWebEngineCore

namespace {

// Command-line arguments kept alive for the whole run, as QCoreApplication requires.
class ArgumentList
{
public:
    ArgumentList(int argc, char **argv)
        : m_storage(argv, argv + argc)
    {}

    void append(const QStringList &arguments)
    {
        for (const QString &argument : arguments)
            m_storage.push_back(argument.toStdString());
    }

    // A fresh deep copy each time: Qt and the engine may each edit what they are given.
    char **copy()
    {
        m_copies.emplace_back();
        std::vector<std::string> &copies = m_copies.back();
        copies = m_storage;
        m_pointers.emplace_back();
        std::vector<char *> &pointers = m_pointers.back();
        for (std::string &argument : copies)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        return pointers.data();
    }

    int count() const { return int(m_storage.size()); }

private:
    std::vector<std::string> m_storage;
    std::vector<std::vector<std::string>> m_copies;
    std::vector<std::vector<char *>> m_pointers;
};

QString ownExecutablePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

int runEngineSubprocess(int argc, char **argv)
{
    ArgumentList arguments(argc, argv);
    arguments.append(engineSwitchArguments());
    int appArgc = arguments.count();
    QCoreApplication app(appArgc, arguments.copy());
    char **engineArgv = arguments.copy();
    return QtWebEngineCore::processMain(arguments.count(), const_cast<const char **>(engineArgv));
}

int runBrowserProcess(int argc, char **argv)
{
    // Every engine process is this executable; renderers start from it directly.
    qputenv("QTWEBENGINEPROCESS_PATH", ownExecutablePath().toLocal8Bit());
    const QStringList switches = bindingSwitchArguments() + engineSwitchArguments();
    // When set, this variable replaces the command line's engine switches: keep ours in it.
    const QByteArray extraFlags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!extraFlags.isEmpty())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", switches.join(u' ').toLocal8Bit() + ' ' + extraFlags);

    ArgumentList arguments(argc, argv);
    arguments.append({QStringLiteral("--webEngineArgs")});
    arguments.append(switches);
    BridgeScheme::registerScheme();
    // The engine's log stays off; QT_LOGGING_RULES can still turn it on for a diagnosis.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    int appArgc = arguments.count();
    QApplication app(appArgc, arguments.copy());

    const QStringList missing = missingEngineFiles(engineResourcesDir(), engineLocalesDir());
    if (!missing.isEmpty()) {
        QMessageBox::critical(nullptr,
                              QStringLiteral("Tivanta"),
                              QStringLiteral("The browser engine cannot start: these files are "
                                             "missing:\n%1")
                                      .arg(missing.join(u'\n')));
        return 1;
    }

    auto shell = std::make_unique<ShellProfile>(orvaneHomeDir());
    auto window = std::make_unique<TOrvaneFrm>(shell->profile(), shell->bridge());
    TerminationSignals termination;
    QObject::connect(
            &termination, &TerminationSignals::terminationRequested, window.get(), &QWidget::close);
    window->showMaximized();
    const int exitCode = app.exec();

    // The engine goes first (page and view, then the profile); then the window's own
    // objects, the display and the disk cache.
    window->ReleaseBrowser();
    shell->release();
    window.reset();
    return exitCode;
}
