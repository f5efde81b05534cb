#pragma once
// Editing the drawn network with mouse, menus and keys, without the window:
// placing new modems and copies, dragging, selecting, connecting, deleting,
// the master, mobile-route mode and the Modem menu's modes. The editor
// changes the model and tells its view what to show; the drawing board is
// that view and passes its menu, mouse and key handlers through. Questions
// and refusals go through the message function. Main thread only.
//
// Positions are board coordinates (the board scrolled to its origin); a
// press, move or release on a modem comes in the coordinates of its image
// (0..29, 0..49).
#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QtCore/qnamespace.h>

class Modem;
class ModemNetwork;

// The board's cursors: the default, those of connecting (YHDISTA),
// deleting (POISTA) and copying (KOPIOI), and size-all while a figure moves.
enum class EditCursor { Default, Connect, Delete, Copy, Move };
// A figure's bitmap: MODEEMI or PMASTER.
enum class ModemLook { Modem, Master };

// What the board's scroll area shows: its scroll positions and their
// maxima, its client (viewport) size and its outer size.
struct ScrollView {
    int H = 0;
    int V = 0;
    int HMax = 0;
    int VMax = 0;
    QSize Client;
    QSize Outer;
};

// What the editor needs of the window besides the model.
class EditorView
{
public:
    virtual ~EditorView() = default;
    // modem stands in the model's list and needs its figure.
    virtual void ModemAdded(Modem* modem) = 0;
    // modem is about to be deleted: its figure, its properties and the
    // tests let it go.
    virtual void ModemRemoving(Modem* modem) = 0;
    // The figure shows look; Modem also unmarks a mobile.
    virtual void SetLook(Modem* modem, ModemLook look) = 0;
    // modem was moved in the model: its figure follows, the board grows.
    virtual void ModemMoved(Modem* modem) = 0;
    virtual void RaiseModem(Modem* modem) = 0;
    // A new modem of its type: settings, version, type name and the type's
    // starting values.
    virtual void PrepareNewModem(Modem* modem) = 0;
    // The properties dialog shows modem and takes the keyboard.
    virtual void OpenProperties(Modem* modem) = 0;
    // A press made modem active: a properties dialog on screen follows it.
    virtual void FollowSelection(Modem* modem) = 0;
    // The modem popup for modem, pos in its image's coordinates.
    virtual void ShowModemPopup(Modem* modem, QPoint pos) = 0;
    virtual void SetBoardCursor(EditCursor cursor) = 0;
    // The board and every figure get the default cursor.
    virtual void ResetCursors() = 0;
    virtual ScrollView Scrolling() const = 0;
    virtual void ScrollBy(int dx, int dy) = 0;
    // Shows the mobiles for the mode and repaints everything.
    virtual void DrawNetwork() = 0;
    // Repaints the routes, the rubber band and the selection frame only.
    virtual void Repaint() = 0;
    // Sets the model's mobile-route mode and shows it on the menu item.
    virtual void SetMobileRoutes(bool on) = 0;
    // The one modem of a single-modem board was deleted.
    virtual void SingleModemDeleted() = 0;
};

// Which of the Modem menu's modes may start now (BoardEditor::AvailableModes).
struct ModeCommands {
    bool Connect = false;
    bool Delete = false;
    bool Copy = false;
};

class BoardEditor
{
public:
    // Keeps both; neither is used before the first command.
    BoardEditor(ModemNetwork& model, EditorView& view);

    // A new modem of type (a mobile when mobile) with its name label at the
    // remembered mouse position less (15, 25), appended, current and active,
    // with the next address; it is being placed, and its properties open
    // when it is put down. A modem still being placed or dragged stays where
    // it is first (EndPlacement).
    void NewModem(const QByteArray& type, bool mobile);
    // The modem being placed or dragged stays where it is, without its
    // properties; nothing when none is.
    void EndPlacement();
    // The board was emptied: nothing is placed, dragged or connected any
    // more and no mode waits for a press; the cursors are the default.
    void ForgetModems();
    // Insert may make a new modem now: nothing is being placed, and a
    // single-modem board is empty.
    bool MayInsert() const;
    // Asks "Do you want to delete this modem ?" and on Yes deletes the
    // current modem. Nothing without one or while a transfer runs; the
    // current modem is cleared in any case.
    void DeleteCurrent();
    // A copy of the current modem, placed as a new modem is.
    void CopyCurrent();
    // The Modem menu's modes: the next left press on a modem connects from
    // it, deletes it or copies it. Each ends the other two.
    void StartConnectMode();
    void StartDeleteMode();
    void StartCopyMode();
    // A mode waits for a press on a modem, so it needs a modem on the board
    // but no active one; Connect and Copy need a project board as well.
    ModeCommands AvailableModes() const;
    // The current modem loses its incoming route of the present mode.
    void DeleteCurrentConnection();
    // The current modem becomes the master, after a question when that drops
    // its route parent; the current modem is cleared.
    void MakeCurrentMaster();
    // The properties of the current modem open; the current modem is cleared.
    void OpenCurrentProperties();
    // The same two on the active modem, as the Modem menu runs them.
    void MakeActiveMaster();
    void OpenActiveProperties();
    // Mobile-route mode on or off; off, an active mobile is active no more.
    void ToggleMobileRoutes();
    // A connection starts from the current modem (the popup's "&Connect").
    void ConnectFromCurrent();

    // The mouse on a modem, pos in its image's coordinates. A press may
    // delete the modem: callers only compare the pointer afterwards.
    void PressOnModem(Modem* modem, Qt::MouseButton button, QPoint pos);
    void MoveOverModem(Modem* modem, QPoint pos);
    void ReleaseOnModem(Modem* modem);
    // The mouse on the empty board, pos in board coordinates.
    void PressOnBoard(Qt::MouseButton button, QPoint pos);
    void MoveOverBoard(QPoint pos);
    void ReleaseOnBoard(Qt::MouseButton button);
    // Enter, Escape and Delete; false for any other key.
    bool KeyDown(int key);

    int MouseX = 0;
    int MouseY = 0;
    int GrabX = 0;
    int GrabY = 0;
    bool Connecting = false;
    bool DraggingModem = false;
    bool DeleteMode = false;
    bool ConnectMode = false;
    bool CopyMode = false;
    bool DragArmed = false;
    bool PlacingNew = false;
    // Width of the autoscroll edge zone and the mouse's autoscroll step.
    int ScrollMargin = 16;
    // The end of the rubber band while a connection runs.
    QPoint BandEnd;

private:
    void StartPlacing(Modem* modem);
    void PutDown();
    // A left press on modem: the mode's command, a connection, or arming a drag.
    void LeftPress(Modem* modem, QPoint pos);
    void StartConnection(Modem* source);
    void EndConnection();
    void FinishConnection(Modem* target);
    void EndModes();
    void AutoscrollByFigure(const Modem* modem);
    void AutoscrollByMouse(QPoint pos);

    ModemNetwork& model_;
    EditorView& view_;
    // The connection began with a press in connect mode whose release is
    // still to come: that release on the source goes on connecting.
    bool connectPressPending_ = false;
};
