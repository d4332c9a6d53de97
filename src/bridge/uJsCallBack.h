#pragma once

#include "pagecommand.h"

#include <QList>
#include <QString>

#include <optional>

// A script value as the page passed it, reduced to what the extension handler reads of it.
struct V8Value
{
    // The integer test of the script engine: a number with an integral value that fits in
    // 32 bits.
    bool isInt = false;
    int intValue = 0;
    // The string value: the text of a string; the shortest round-trip text of a number
    // (delphicallback(2003, 12.5) sends "12.5"); empty for anything else.
    QString stringValue;
};

// The native side of myextension.delphicallback: turns one call into at most one page
// command message.
class TTestExtensionHandler
{
public:
    // Returns whether the call was handled (every call of "delphicallback" is); `message` is set
    // when the call is to be sent to the browser process.
    bool Execute(const QString &name,
                 const QList<V8Value> &arguments,
                 std::optional<PageCommandMessage> &message) const;
};
