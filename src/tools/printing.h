#pragma once

#include <QString>

class ChromiumBrowser;
class QWidget;
class TSaveDialog;

// Prints the browser's page on a printer chosen in the system's print dialog; nothing while the
// browser does not exist.
void PrintPage(ChromiumBrowser &browser, QWidget *owner);

// Asks for a PDF file in the shared save dialog and has the engine render the page into it;
// the browser's PdfPrintFinished follows. Nothing while the browser does not exist.
void PrintPageToPdf(ChromiumBrowser &browser, TSaveDialog &dialog, QWidget *owner);

// What the user is told when the engine is done with a PDF file.
QString PdfPrintResultText(bool aResultOK);
