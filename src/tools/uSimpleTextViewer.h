#pragma once

#include <QDialog>

class QPlainTextEdit;

// A plain read-only text window, shown modally; the shell shows the captured headers in it.
class TSimpleTextViewerFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TSimpleTextViewerFrm(QWidget *parent = nullptr);

    // Shows the window centred on the screen until the user closes it. While tests record
    // message boxes, the text is recorded in the same way instead.
    int ShowModal();

    QPlainTextEdit *Memo1;
};
