#include "printing.h"

#include "dialogs.h"
#include "platform/chromiumbrowser.h"

#include <QPrinter>

#include <memory>

using namespace Qt::StringLiterals;

void PrintPage(ChromiumBrowser &browser, QWidget *owner)
{
    if (!browser.Initialized())
        return;
    // The engine hands the printer each page as an image of the printer's resolution: enough
    // for sharp text, without images of hundreds of megabytes that a PDF file's 1200 dpi would
    // make.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setResolution(300);
    if (ExecutePrintDialog(owner, *printer))
        browser.Print(std::move(printer));
}

void PrintPageToPdf(ChromiumBrowser &browser, TSaveDialog &dialog, QWidget *owner)
{
    if (!browser.Initialized())
        return;
    // Title and file name stay as the previous use of the dialog left them.
    dialog.DefaultExt = u"pdf"_s;
    dialog.Filter = u"PDF files (*.pdf)|*.PDF"_s;
    if (!dialog.Execute(owner) || dialog.FileName.isEmpty())
        return;
    const QString address = browser.DocumentURL();
    browser.PrintToPDF(dialog.FileName, address, address);
}

QString PdfPrintResultText(bool aResultOK)
{
    return aResultOK ? u"The PDF file was generated successfully"_s
                     : u"There was a problem generating the PDF file."_s;
}
