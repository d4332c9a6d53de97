#pragma once

#include <QEvent>

// The main window's own messages, posted (never sent) to move work onto its thread.
// The numbers are those the shop's tools post to the window.
enum OrvaneMessage : int {
    msgShowDevTools = 0x8101,
    msgHideDevTools = 0x8102,
    msgCopyHtml = 0x8103,
    msgShowResponse = 0x8104,
    msgCopyFrameIds = 0x8105,
    msgCopyFrameNames = 0x8106,
    msgSavePreferences = 0x8107,
    msgCopyAllText = 0x8108,
    msgTakeSnapshot = 0x8109,
    msgAfterCreated = 0x8A03,
};

// A posted window message with its two parameters.
class OrvaneMessageEvent : public QEvent
{
public:
    OrvaneMessageEvent(OrvaneMessage message, quintptr wParam = 0, qintptr lParam = 0)
        : QEvent(QEvent::Type(message))
        , m_wParam(wParam)
        , m_lParam(lParam)
    {}

    quintptr wParam() const { return m_wParam; }
    qintptr lParam() const { return m_lParam; }

private:
    quintptr m_wParam;
    qintptr m_lParam;
};

// True for the numbers above.
bool isOrvaneMessage(int type);
