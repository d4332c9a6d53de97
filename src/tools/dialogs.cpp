/*
 * Wraps Qt's file, print, input and message dialogs behind small classes and free functions. Each
 * one first asks DialogSeam for a queued test answer and shows a real dialog only when none is
 * queued. The seam keeps its queues in one function-local static, consumed first in first out, one
 * entry per dialog; a queued nullopt means Cancel. The save dialog also records a copy of itself
 * before answering, so tests can check how it was set up.
 */
#include "dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {

// Shared by every seam function: the answer queues, the message-recording switch with its captured
// texts, and the last save dialog copy.
struct SeamState
{
    QList<std::optional<QString>> fileNames;
    QList<std::optional<QString>> inputTexts;
    bool recordMessages = false;
    QList<QString> messages;
    QList<std::optional<QString>> printFiles;
    TSaveDialog lastSaveDialog;
};

SeamState &seam()
{
    static SeamState state;
    return state;
}

// Used only on queued save answers, since a real dialog adds the suffix itself. For example,
// ("report", ".pdf") gives "report.pdf", while "report.txt" or an empty extension leaves the name
// as given.
QString withDefaultExtension(const QString &fileName, const QString &defaultExt)
{
    QString suffix = defaultExt;
    if (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    if (suffix.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + u'.' + suffix;
}

} // namespace

// Pairs each description with the pattern part after it and turns semicolons into spaces.
// "Excel|*.xls;*.xlsx|All|*.*" gives "Excel (*.xls *.xlsx)" and "All (*.*)"; an unpaired trailing
// description is dropped.
QStringList qtNameFilters(const QString &filter)
{
    QStringList filters;
    const QStringList parts = filter.split(u'|');
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(u';', u' ');
        filters.append(QStringLiteral("%1 (%2)").arg(parts.at(i), patterns));
    }
    return filters;
}

bool TSaveDialog::Execute(QWidget *owner)
{
    std::optional<QString> answer;
    // Recorded before any answer is taken, so a test sees the title, filter, extension and file
    // name the caller set even when the answer is Cancel.
    DialogSeam::recordSaveDialog(*this);
    if (!DialogSeam::takeFileName(answer)) {
        QFileDialog dialog(owner, Title, FileName);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // Overwrite confirmation is off, so choosing an existing file returns at once.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setNameFilters(qtNameFilters(Filter));
        QString suffix = DefaultExt;
        dialog.setDefaultSuffix(suffix.startsWith(u'.') ? suffix.mid(1) : suffix);
        if (!FileName.isEmpty())
            dialog.selectFile(FileName);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            answer = dialog.selectedFiles().constFirst();
    } else if (answer) {
        answer = withDefaultExtension(*answer, DefaultExt);
    }
    if (!answer)
        return false;
    FileName = *answer;
    return true;
}

bool TOpenDialog::Execute(QWidget *owner)
{
    std::optional<QString> answer;
    if (!DialogSeam::takeFileName(answer)) {
        QFileDialog dialog(owner);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters(qtNameFilters(Filter));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            answer = dialog.selectedFiles().constFirst();
    }
    if (!answer)
        return false;
    FileName = *answer;
    return true;
}

void DialogSeam::setNextFileName(std::optional<QString> fileName)
{
    seam().fileNames.append(std::move(fileName));
}

void DialogSeam::setNextInputText(std::optional<QString> text)
{
    seam().inputTexts.append(std::move(text));
}

void DialogSeam::recordMessageBoxes(bool record)
{
    seam().recordMessages = record;
}

QList<QString> DialogSeam::takeMessageBoxes()
{
    // Hands over the recorded texts and leaves the list empty for the next batch.
    return std::exchange(seam().messages, {});
}

bool DialogSeam::takeFileName(std::optional<QString> &fileName)
{
    if (seam().fileNames.isEmpty())
        return false;
    fileName = seam().fileNames.takeFirst();
    return true;
}

bool DialogSeam::takeInputText(std::optional<QString> &text)
{
    if (seam().inputTexts.isEmpty())
        return false;
    text = seam().inputTexts.takeFirst();
    return true;
}

bool DialogSeam::recordsMessageBoxes()
{
    return seam().recordMessages;
}

void DialogSeam::recordMessageBox(const QString &text)
{
    seam().messages.append(text);
}

// Print dialog, and what tests see of the save dialog.
void DialogSeam::setNextPrintFile(std::optional<QString> pdfFile)
{
    seam().printFiles.append(std::move(pdfFile));
}

TSaveDialog DialogSeam::lastSaveDialog()
{
    return seam().lastSaveDialog;
}

bool DialogSeam::takePrintFile(std::optional<QString> &pdfFile)
{
    if (seam().printFiles.isEmpty())
        return false;
    pdfFile = seam().printFiles.takeFirst();
    return true;
}

void DialogSeam::recordSaveDialog(const TSaveDialog &dialog)
{
    seam().lastSaveDialog = dialog;
}

bool ExecutePrintDialog(QWidget *owner, QPrinter &printer)
{
    std::optional<QString> answer;
    // A queued answer replaces the dialog: a name prints to that PDF file, and nullopt cancels
    // without touching the printer.
    if (!DialogSeam::takePrintFile(answer)) {
        QPrintDialog dialog(&printer, owner);
        return dialog.exec() == QDialog::Accepted;
    }
    if (!answer)
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*answer);
    return true;
}

void ShowMessage(QWidget *owner, const QString &text)
{
    if (DialogSeam::recordsMessageBoxes()) {
        DialogSeam::recordMessageBox(text);
        return;
    }
    QMessageBox::information(owner, QStringLiteral("Tivanta"), text, QMessageBox::Ok);
}

QString
InputBox(QWidget *owner, const QString &caption, const QString &prompt, const QString &value)
{
    std::optional<QString> answer;
    if (!DialogSeam::takeInputText(answer)) {
        bool ok = false;
        const QString text
                = QInputDialog::getText(owner, caption, prompt, QLineEdit::Normal, value, &ok);
        // Cancel and a queued nullopt both fall back to the original value, so the caller cannot
        // tell Cancel from an unchanged OK.
        answer = ok ? std::optional<QString>(text) : std::nullopt;
    }
    return answer ? *answer : value;
}
