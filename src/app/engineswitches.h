#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// What every engine process of the one executable appends to the engine's command line, and how
// a process knows its role.

struct EngineSwitch
{
    QString name;
    QString value;
};

// The fixed switch list, in order, as the names are given (some with "--", some without).
const std::vector<EngineSwitch> &engineSwitchList();

// The list as command-line arguments: "--name" or "--name=value", the "--" added where missing.
QStringList engineSwitchArguments();

// Switches that the Qt binding needs for itself: the sandbox stays off, and renderers start as
// this executable rather than from a zygote.
QStringList bindingSwitchArguments();

// True when the arguments hold "--type=" (any letter case): a subprocess the engine started.
bool isEngineSubprocess(const QStringList &arguments);

// The files the engine loads at start, looked up where the engine itself looks for them.
QString engineResourcesDir();
QString engineLocalesDir();
// Full paths of the engine files that are missing; empty when all are present.
QStringList missingEngineFiles(const QString &resourcesDir, const QString &localesDir);
