#pragma once

#include "platform/resourceheaders.h"

#include <QString>
#include <QStringList>

// Captured headers as text lines, "Name=Value" each, in the engine's order.
QStringList HeaderLines(const HttpHeaders &headers);

// The header viewer's text: the request section, an empty line and the response section, each
// under its title between two rules.
QString HeaderViewerText(const QStringList &request, const QStringList &response);
