#pragma once

#include <QString>

#include <optional>

// The maintenance messages that other programs of the same user may post to the shell's
// window, by name ("copy-html") or by number (33027, 0x8103 or $8103). Nothing else is taken.
std::optional<int> maintenanceMessageFromText(const QString &text);

// The names, in the order of their numbers.
QString maintenanceMessageNames();

// The shell's local socket for them: one for each user, in the user's runtime folder.
QString maintenanceSocketPath();
