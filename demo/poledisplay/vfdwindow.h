#pragma once

#include <QWidget>

class QLabel;

// The pole display as the customer sees it: two lines of 20 characters, green on black.
class VfdWindow : public QWidget
{
    Q_OBJECT

public:
    explicit VfdWindow(const QString &devicePath, QWidget *parent = nullptr);

    void showLines(const QString &upper, const QString &lower);

private:
    QLabel *m_upper;
    QLabel *m_lower;
};
