/*
 * Builds a fixed-size, read-only text window with no wrapping, whose text box fills the whole
 * client area, and shows it modally centred on the primary screen. ShowModal first asks DialogSeam
 * whether message boxes are being recorded. If they are, it records the text instead of opening
 * the window and returns Rejected, the same result as a window closed from its title bar.
 */
#include "uSimpleTextViewer.h"

#include "dialogs.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

TSimpleTextViewerFrm::TSimpleTextViewerFrm(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                      | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
    , Memo1(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("SimpleTextViewerFrm"));
    setWindowTitle(QStringLiteral("Simple text viewer"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPixelSize(11);
    setFont(tahoma);
    setFixedSize(694, 572);

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // With no wrapping and both scroll bars always on, a long header line stays on one line.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
}

int TSimpleTextViewerFrm::ShowModal()
{
    if (DialogSeam::recordsMessageBoxes()) {
        DialogSeam::recordMessageBox(Memo1->toPlainText());
        return QDialog::Rejected;
    }
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    return exec();
}
