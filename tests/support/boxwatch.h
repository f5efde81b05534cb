#pragma once
// Shows the program's message boxes for real (the program's presenter) and
// answers each with a key once it is up, recording what the user saw: its
// text, icon, the window it belongs to, whether it was the active window and
// which button Enter would press.
#include <QElapsedTimer>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>

#include "platform/message.h"

struct SeenBox {
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QPointer<QWidget> parent;   // the box's parent window
    bool active = false;        // the box was the active window
    bool onTop = false;         // the box stays on top of other windows
    QString defaultButton;      // caption of the button Enter presses
    QStringList beneath;        // texts of the other boxes shown at the time
};

class BoxWatcher
{
public:
    // Installs the presenter; every box is answered by key (Enter: its
    // default button).
    explicit BoxWatcher(Qt::Key key = Qt::Key_Return);
    ~BoxWatcher();  // puts back the answerer it replaced

    // Boxes with this text are left for the program to close, as by a user
    // who does not answer them; one still up after ms is answered with
    // Escape all the same (and recorded), so that no test hangs.
    void LeaveOpen(const QString& text, int ms);

    const QList<SeenBox>& Seen() const { return seen_; }
    QStringList Texts() const;

private:
    void Poll();

    Qt::Key key_;
    MessageAnswerer previous_;
    QTimer poll_;
    QPointer<QMessageBox> answering_;
    QString leaveOpen_;
    int leaveMs_ = 0;
    QPointer<QMessageBox> left_;
    QElapsedTimer leftFor_;
    QList<SeenBox> seen_;
};

// The texts of the message boxes on the screen.
QStringList ShownBoxTexts();
