#pragma once

#include <QList>
#include <QString>

#include <optional>

class QPrinter;
class QWidget;

// The main window's one save dialog, shared by downloads, PDF, the preferences file and
// snapshots: each use sets only what it needs and finds the rest as the previous use left it.
class TSaveDialog
{
public:
    QString Title;
    // Filters in the form "Description|*.a;*.b|Other|*.c".
    QString Filter;
    // Appended to a typed name without extension; given with or without its leading period.
    QString DefaultExt;
    QString FileName;

    // Shows the dialog modally, owned by `owner`; true when the user confirms, FileName then
    // holding the chosen full path. It asks nothing when an existing file is chosen.
    bool Execute(QWidget *owner);
};

// The open dialog of the tools menu.
class TOpenDialog
{
public:
    QString Filter;
    QString FileName;

    bool Execute(QWidget *owner);
};

// Where tests answer the shell's dialogs instead of a person: when an answer is queued, the
// next dialog takes it and shows nothing; message boxes are recorded instead of shown.
namespace DialogSeam {
// std::nullopt answers Cancel.
void setNextFileName(std::optional<QString> fileName);
void setNextInputText(std::optional<QString> text);
void recordMessageBoxes(bool record);
QList<QString> takeMessageBoxes();

// Used by the dialogs themselves.
bool takeFileName(std::optional<QString> &fileName);
bool takeInputText(std::optional<QString> &text);
bool recordsMessageBoxes();
void recordMessageBox(const QString &text);
} // namespace DialogSeam

// Print dialog, and what tests see of the save dialog.
namespace DialogSeam {
// The next print dialog shows nothing: a file name prints into that PDF file, std::nullopt
// answers Cancel.
void setNextPrintFile(std::optional<QString> pdfFile);
// The save dialog as its last Execute found it, before the answer.
TSaveDialog lastSaveDialog();

// Used by the dialogs themselves.
bool takePrintFile(std::optional<QString> &pdfFile);
void recordSaveDialog(const TSaveDialog &dialog);
} // namespace DialogSeam

// The system's print dialog for `printer`, modal, owned by `owner`; true when the user prints.
bool ExecutePrintDialog(QWidget *owner, QPrinter &printer);

// A plain message box with an OK button.
void ShowMessage(QWidget *owner, const QString &text);

// A modal input box with OK and Cancel; Cancel gives back `value` unchanged.
QString
InputBox(QWidget *owner, const QString &caption, const QString &prompt, const QString &value);

// "Description|*.a;*.b|..." as the name filters of a Qt file dialog.
QStringList qtNameFilters(const QString &filter);
