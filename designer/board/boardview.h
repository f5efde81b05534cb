#pragma once
// What the designer's dialogs ask of the drawing board that only its window
// knows or can do: its caption, its "&Mobile routes" item, its properties
// command, the factory mode it runs in, its font and its place on the screen.
// The board implements it; tests give the dialogs a recording fake. What the
// dialogs change in the network they write into the model (ModemNetwork) and
// tell through its NetworkEvents. Main thread only.
#include <QByteArray>
#include <QFont>
#include <QRect>
#include <QString>

class Modem;

class BoardView
{
public:
    virtual ~BoardView() = default;

    virtual void SetCaption(const QString& caption) = 0;
    // A new project's name: the file name becomes name + ".kpf" (not yet
    // chosen by the user, so the next Save asks), and the caption names both.
    virtual void SetProjectName(const QByteArray& name) = 0;
    // "&Mobile routes" enabled (source routing) or disabled; uncheck also
    // turns a disabled mode off and redraws the board.
    virtual void SetMobileRoutesAllowed(bool allowed, bool uncheck) = 0;
    // Set by the factory-mode word on the command line.
    virtual bool FactoryMode() const = 0;
    // The properties dialog shows modem and takes the keyboard, as after the
    // board's "&Properties" command.
    virtual void OpenProperties(Modem* modem) = 0;
    // The font of the board, in which the property table measures its labels.
    virtual QFont BoardFont() const = 0;
    // The height of the board's drawing area and the frame of the window the
    // board stands in (the main window): the properties dialog sizes and
    // places itself by them.
    virtual int ViewHeight() const = 0;
    virtual QRect WindowFrame() const = 0;
    // The board maximised again, as when the property table closes.
    virtual void Maximize() = 0;
};
