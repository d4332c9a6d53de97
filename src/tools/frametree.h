#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

// Sends one DevTools protocol command to the browser's page; `callback` runs once with the
// command's result, or with an error text. DevToolsProtocol::sendCommand has this form.
using DevToolsCommand = std::function<void(
        const QString &method,
        const QJsonObject &params,
        std::function<void(const QJsonObject &result, const QString &error)> callback)>;

// One frame of the page, as the maintenance messages report it.
struct FrameEntry
{
    qint64 identifier = 0;
    QString name;

    bool operator==(const FrameEntry &) const = default;
};

// The engine names a frame by a token of hexadecimal digits; the shell's frame identifiers are
// signed 64-bit numbers: the token's first 16 digits read as a two's complement number. A token
// that is not hexadecimal gets a stable 64-bit hash (FNV-1a) of its text instead.
qint64 frameIdentifier(const QString &frameId);

// Every frame of a Page.getFrameTree result, the main frame first, then depth first.
QList<FrameEntry> framesOfTree(const QJsonObject &getFrameTreeResult);

// The clipboard texts: each identifier in decimal, or each name, followed by CR LF.
QString frameIdentifierLines(const QList<FrameEntry> &frames);
QString frameNameLines(const QList<FrameEntry> &frames);

// Asks for the page's frames; `done` runs with them once, or never when the command fails.
void requestFrames(const DevToolsCommand &send,
                   std::function<void(const QList<FrameEntry> &frames)> done);
