/*
 * Flattens the result of the DevTools Page.getFrameTree command into a list of frames, each with a
 * 64-bit numeric identifier and its name, and renders that list as CRLF-terminated lines.
 * requestFrames sends the command through the given callback and passes the list on only when no
 * error comes back.
 */
#include "frametree.h"

#include <QJsonArray>

namespace {

// Walks depth first with each parent before its children, so the root frame comes first.
void collectFrames(const QJsonObject &node, QList<FrameEntry> &frames)
{
    const QJsonObject frame = node.value(QLatin1String("frame")).toObject();
    frames.append({frameIdentifier(frame.value(QLatin1String("id")).toString()),
                   frame.value(QLatin1String("name")).toString()});
    const QJsonArray children = node.value(QLatin1String("childFrames")).toArray();
    for (const QJsonValue &child : children)
        collectFrames(child.toObject(), frames);
}

quint64 fnv1a64(const QByteArray &bytes)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    for (const char byte : bytes) {
        hash ^= quint8(byte);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

} // namespace

// An id of at least 16 characters whose first 16 are hex digits gives those 16 digits as the
// number, reinterpreted as signed. Any other id is hashed with 64-bit FNV-1a over its UTF-8 bytes.
qint64 frameIdentifier(const QString &frameId)
{
    bool hex = frameId.size() >= 16;
    const quint64 leading = hex ? QStringView(frameId).left(16).toULongLong(&hex, 16) : 0;
    // Two's complement: the top bit of the token's first digit is the sign.
    return qint64(hex ? leading : fnv1a64(frameId.toUtf8()));
}

QList<FrameEntry> framesOfTree(const QJsonObject &getFrameTreeResult)
{
    QList<FrameEntry> frames;
    const QJsonObject root = getFrameTreeResult.value(QLatin1String("frameTree")).toObject();
    if (!root.isEmpty())
        collectFrames(root, frames);
    return frames;
}

QString frameIdentifierLines(const QList<FrameEntry> &frames)
{
    QString text;
    for (const FrameEntry &frame : frames)
        text += QString::number(frame.identifier) + QLatin1String("\r\n");
    return text;
}

QString frameNameLines(const QList<FrameEntry> &frames)
{
    QString text;
    for (const FrameEntry &frame : frames)
        text += frame.name + QLatin1String("\r\n");
    return text;
}

void requestFrames(const DevToolsCommand &send,
                   std::function<void(const QList<FrameEntry> &frames)> done)
{
    if (!send)
        return;
    send(QStringLiteral("Page.getFrameTree"),
         {},
         [done = std::move(done)](const QJsonObject &result, const QString &error) {
             if (error.isEmpty())
                 done(framesOfTree(result));
         });
}
