#pragma once

#include <QString>
#include <QStringList>

class QImage;
class QWebEnginePage;

// The address that loads a local file chosen in the open dialog; names with "#", "%" or
// blanks stay part of the path.
QString localFileAddress(const QString &fileName);

// The browser's preferences as text, one a line: "key.path : value". The engine has no dump
// of its own preferences: these are what the shell sets and reads of the page's profile and
// settings, and the proxy in force.
QStringList preferenceLines(const QWebEnginePage &page);

// Writes the lines to `fileName`, replacing it; false when it cannot be written.
bool writePreferencesFile(const QString &fileName, const QStringList &lines);

// Saves the snapshot as a Windows bitmap; false when it cannot.
bool saveSnapshot(const QImage &bitmap, const QString &fileName);
