/*
 * Holds the fixed engine switches and turns them into command-line arguments. It decides whether a
 * process is an engine subprocess from a "--type=" argument. It also finds the engine's resource
 * and locale directories and lists which of the expected files are missing from them.
 * engineSwitchArguments and bindingSwitchArguments build the switch arguments the engine gets;
 * isEngineSubprocess picks the process's role. The directory functions feed missingEngineFiles,
 * which is checked before any window is created.
 */
#include "engineswitches.h"

#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

const std::vector<EngineSwitch> &engineSwitchList()
{
    // A function-local static is built once, on first call, and C++ makes that initialization
    // thread-safe.
    static const std::vector<EngineSwitch> list = {
            {QStringLiteral("ppapi-flash-path"), QStringLiteral("plugins\\\\pepflashplayer32.dll")},
            {QStringLiteral("ppapi-flash-version"), QStringLiteral("28.0.0.137")},
            {QStringLiteral("ppapi-out-of-process"), {}},
            {QStringLiteral("allow-outdated-plugins"), {}},
            {QStringLiteral("--enable-accelerated-plugins"), {}},
            {QStringLiteral("--enable-gpu-plugin"), {}},
            {QStringLiteral("--enable-fast-unload"), {}},
            {QStringLiteral("--enable-media-stream"), QStringLiteral("enable-media-stream")},
            {QStringLiteral("--enable-usermedia-screen-capturing"), {}},
            {QStringLiteral("--enable-smooth-scrolling"), {}},
            {QStringLiteral("--disable-client-side-phishing-detection"), {}},
            {QStringLiteral("--safebrowsing-disable-auto-update"), {}},
            {QStringLiteral("--safebrowsing-disable-download-protection"), {}},
    };
    return list;
}

QStringList engineSwitchArguments()
{
    QStringList arguments;
    for (const EngineSwitch &engineSwitch : engineSwitchList()) {
        // Names without "--" get it added: "ppapi-out-of-process" becomes
        // "--ppapi-out-of-process", and "--enable-gpu-plugin" stays as it is.
        QString argument = engineSwitch.name.startsWith(u"--")
                                   ? engineSwitch.name
                                   : QStringLiteral("--") + engineSwitch.name;
        // An empty value gives a bare flag; otherwise "=value" is appended, so
        // "--enable-media-stream" becomes "--enable-media-stream=enable-media-stream".
        if (!engineSwitch.value.isEmpty())
            argument += u'=' + engineSwitch.value;
        arguments.append(argument);
    }
    return arguments;
}

QStringList bindingSwitchArguments()
{
    return {QStringLiteral("--no-sandbox"), QStringLiteral("--no-zygote")};
}

bool isEngineSubprocess(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        // The match ignores letter case and looks at every argument, argv[0] included, since main
        // passes all of them.
        if (argument.startsWith(u"--type=", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString engineResourcesDir()
{
    // A set but empty variable counts as unset, and the default location is used.
    const QString overridden = qEnvironmentVariable("QTWEBENGINE_RESOURCES_PATH");
    if (!overridden.isEmpty())
        return overridden;
    // Defaults to the "resources" folder under Qt's data path.
    return QLibraryInfo::path(QLibraryInfo::DataPath) + QStringLiteral("/resources");
}

QString engineLocalesDir()
{
    const QString overridden = qEnvironmentVariable("QTWEBENGINE_LOCALES_PATH");
    if (!overridden.isEmpty())
        return overridden;
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath)
           + QStringLiteral("/qtwebengine_locales");
}

// Checks 4 resource packs and 53 language packs, so at most 57 paths come back: the resources
// first, then the languages, in list order.
QStringList missingEngineFiles(const QString &resourcesDir, const QString &localesDir)
{
    static const char *const resources[] = {
            "qtwebengine_resources.pak",
            "qtwebengine_resources_100p.pak",
            "qtwebengine_resources_200p.pak",
            "qtwebengine_devtools_resources.pak",
    };
    // One language pack for each of the engine's 53 languages.
    static const char *const languages[] = {
            "am",     "ar", "bg", "bn",    "ca",    "cs",  "da", "de",    "el",    "en-GB", "en-US",
            "es-419", "es", "et", "fa",    "fi",    "fil", "fr", "gu",    "he",    "hi",    "hr",
            "hu",     "id", "it", "ja",    "kn",    "ko",  "lt", "lv",    "ml",    "mr",    "ms",
            "nb",     "nl", "pl", "pt-BR", "pt-PT", "ro",  "ru", "sk",    "sl",    "sr",    "sv",
            "sw",     "ta", "te", "th",    "tr",    "uk",  "vi", "zh-CN", "zh-TW",
    };
    QStringList missing;
    const QDir resourceFolder(resourcesDir);
    for (const char *name : resources) {
        // absoluteFilePath resolves a relative directory against the current working directory.
        const QString path = resourceFolder.absoluteFilePath(QString::fromLatin1(name));
        // isFile is false for a directory of the same name, so such an entry is reported as
        // missing.
        if (!QFileInfo(path).isFile())
            missing.append(path);
    }
    const QDir localeFolder(localesDir);
    for (const char *language : languages) {
        const QString path = localeFolder.absoluteFilePath(QString::fromLatin1(language)
                                                           + QStringLiteral(".pak"));
        if (!QFileInfo(path).isFile())
            missing.append(path);
    }
    return missing;
}
