/*
 * Builds the on-screen pole display. A dark frame holds two fixed-width green labels, one for each
 * display line, and a grey note under it shows the port path and the line width. showLines
 * replaces both label texts and does no padding of its own, so callers pass lines that are already
 * Columns characters wide.
 */
#include "vfdwindow.h"

#include "displayprotocol.h"

#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *vfdLine(QWidget *parent)
{
    // The label starts as Columns spaces, so the layout sizes it for a full line before any text
    // arrives.
    auto *label = new QLabel(QString(DisplayProtocol::Columns, u' '), parent);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(30);
    font.setBold(true);
    label->setFont(font);
    // Plain text, so an amount containing "<" or "&" is shown as typed rather than read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: #4dff9a;"));
    return label;
}

} // namespace

VfdWindow::VfdWindow(const QString &devicePath, QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Orvane pole display"));
    setStyleSheet(QStringLiteral("background: #101010;"));

    auto *glass = new QFrame(this);
    // QLabel inherits QFrame, so without the second rule the labels would pick up the frame's
    // border.
    glass->setStyleSheet(QStringLiteral("QFrame { background: black; border: 6px solid #2a2a2a; }"
                                        " QLabel { border: none; }"));
    auto *glassLayout = new QVBoxLayout(glass);
    glassLayout->setContentsMargins(24, 16, 24, 16);
    m_upper = vfdLine(glass);
    m_lower = vfdLine(glass);
    glassLayout->addWidget(m_upper);
    glassLayout->addWidget(m_lower);

    // The first arg fills %1 and the second fills both %2 markers; with 20 columns, the note reads
    // "20 characters a line; a longer amount is cut to its first 20."
    auto *note = new QLabel(QStringLiteral("Port: %1\n%2 characters a line; a longer amount is cut "
                                           "to its first %2.")
                                    .arg(devicePath)
                                    .arg(DisplayProtocol::Columns),
                            this);
    note->setStyleSheet(QStringLiteral("color: #9a9a9a;"));
    // Selectable, so the port path can be copied into the program under test.
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(glass);
    layout->addWidget(note);
}

void VfdWindow::showLines(const QString &upper, const QString &lower)
{
    m_upper->setText(upper);
    m_lower->setText(lower);
}
