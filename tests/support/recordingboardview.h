#pragma once
// A stand-in for the drawing board's view: records, in order, what a dialog
// asked of it, and answers with the fields below.
#include "designer/board/boardview.h"
#include "designer/model/modemmodel.h"

#include <QStringList>

class RecordingBoardView : public BoardView
{
public:
    bool factoryMode = false;
    QFont font;
    int viewHeight = 600;
    QRect windowFrame{100, 50, 1000, 800};
    QString caption;
    // One entry a call: its name, then its arguments after a space
    // ("SetCaption Project: plant", "SetMobileRoutesAllowed 0 1",
    // "OpenProperties <modem name>", "Maximize").
    QStringList calls;

    void SetCaption(const QString& text) override
    {
        caption = text;
        calls << QStringLiteral("SetCaption ") + text;
    }
    void SetProjectName(const QByteArray& name) override
    {
        calls << QStringLiteral("SetProjectName ") + QString::fromLatin1(name);
    }
    void SetMobileRoutesAllowed(bool allowed, bool uncheck) override
    {
        calls << QStringLiteral("SetMobileRoutesAllowed %1 %2").arg(int(allowed)).arg(int(uncheck));
    }
    void OpenProperties(Modem* modem) override
    {
        calls << QStringLiteral("OpenProperties ") + QString::fromLatin1(modem ? modem->Name : "-");
    }
    bool FactoryMode() const override { return factoryMode; }
    QFont BoardFont() const override { return font; }
    int ViewHeight() const override { return viewHeight; }
    QRect WindowFrame() const override { return windowFrame; }
    void Maximize() override { calls << QStringLiteral("Maximize"); }
};
