/*
 * Maps request text to one of the allowed maintenance messages and gives the socket's path. The
 * maintenanceMessages table is the only list: lookup, the name list and so everything the channel
 * accepts come from it.
 */
#include "maintenancemessages.h"

#include "ui/windowmessages.h"

#include <QDir>
#include <QStandardPaths>

#include <unistd.h>

namespace {

struct NamedMessage
{
    const char *name;
    OrvaneMessage message;
};

constexpr NamedMessage maintenanceMessages[] = {
        {"copy-html", msgCopyHtml},
        {"show-response", msgShowResponse},
        {"copy-frame-ids", msgCopyFrameIds},
        {"copy-frame-names", msgCopyFrameNames},
        {"save-preferences", msgSavePreferences},
        {"copy-all-text", msgCopyAllText},
        {"take-snapshot", msgTakeSnapshot},
};

// "$" and "0x" prefixes mean hexadecimal, anything else decimal. toInt fails on empty text, stray
// characters or int overflow, and that gives nullopt.
std::optional<int> numberOf(const QString &text)
{
    bool ok = false;
    int number = 0;
    if (text.startsWith(u'$'))
        number = QStringView(text).mid(1).toInt(&ok, 16);
    else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        number = QStringView(text).mid(2).toInt(&ok, 16);
    else
        number = text.toInt(&ok, 10);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

std::optional<int> maintenanceMessageFromText(const QString &text)
{
    // Surrounding whitespace, including the newline read from the socket, is dropped first.
    const QString trimmed = text.trimmed();
    const std::optional<int> number = numberOf(trimmed);
    for (const NamedMessage &entry : maintenanceMessages) {
        // A name or a number equal to an entry's message is accepted. Both forms give the same
        // value, and a number missing from the table gives nullopt.
        if (trimmed == QLatin1String(entry.name) || number == int(entry.message))
            return int(entry.message);
    }
    return std::nullopt;
}

QString maintenanceMessageNames()
{
    QStringList names;
    for (const NamedMessage &entry : maintenanceMessages)
        names.append(QLatin1String(entry.name));
    return names.join(u'|');
}

QString maintenanceSocketPath()
{
    // The user id in the name gives each user a different socket file.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
            .filePath(QStringLiteral("orvane-maintenance-%1").arg(::getuid()));
}
