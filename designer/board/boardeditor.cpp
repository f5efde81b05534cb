/*
 * Turns menu commands, mouse events and keys into changes of the model and calls on the view.
 * Commands work on model_.CurrentModem, which they clear when their work is done, while
 * ActiveModem is the selection that lasts between them. A placement or drag starts in StartPlacing
 * or from an armed press, is carried on by the move handlers and ends in PutDown or EndPlacement.
 * A connection goes from StartConnection to FinishConnection or EndConnection. The public flags
 * hold this state between events, so a path that ends an action must clear its flags and reset the
 * cursors.
 */
#include "designer/board/boardeditor.h"

#include "designer/model/modemmodel.h"
#include "platform/message.h"

#include <cstdlib>

namespace
{
// Returns the answer, so the same helper shows plain refusals and asks Yes/No questions.
MsgAnswer Warn(const char* text, MsgButtons buttons = MsgButtons::Ok,
               const char* caption = "Warning")
{
    return MessageBox(QString::fromLatin1(text), QString::fromLatin1(caption), buttons,
                      MsgIcon::Warning);
}
} // namespace

// Both are kept as references and must outlive the editor.
BoardEditor::BoardEditor(ModemNetwork& model, EditorView& view) : model_(model), view_(view) {}

// ------------------------------------------------------- new modems, placing

void BoardEditor::NewModem(const QByteArray& type, bool mobile)
{
    // A second type chosen while the first modem still follows the mouse:
    // that one stays where it is, or it would follow the mouse for good.
    EndPlacement();
    auto* m = new Modem;
    // The offset matches GrabX and GrabY in StartPlacing, so the mouse sits at the grab point and
    // the figure does not jump on the first move.
    m->SetX(MouseX - 15);
    m->SetY(MouseY - 25);
    m->TypeFile = type;
    m->IsMobile = mobile;
    // The modem enters the list before ModemAdded, which expects to find it there.
    model_.Append(m);
    view_.ModemAdded(m);
    model_.Modified = model_.RoutesStale = true;
    model_.CurrentModem = model_.ActiveModem = m;
    // Makes PutDown open the properties, which it does not do after an ordinary drag.
    PlacingNew = true;
    m->IsNew = true;
    view_.PrepareNewModem(m);
    StartPlacing(m);
    m->ModemAddress = model_.NextAddress();
    view_.DrawNetwork();
    emit model_.Events().NetworkChanged();
}

bool BoardEditor::MayInsert() const
{
    return !DraggingModem && (!model_.SingleMode || !model_.Modems);
}

// Starts a drag without a held button. Two flags are needed: the modem's Dragging picks the figure
// that moves, DraggingModem tells the editor that one is in hand.
void BoardEditor::StartPlacing(Modem* modem)
{
    modem->Dragging = true;
    DraggingModem = true;
    GrabX = 15;
    GrabY = 25;
    view_.SetBoardCursor(EditCursor::Move);
}

void BoardEditor::EndPlacement()
{
    if (!DraggingModem)
        return;
    // Whatever moved (a right press may have made another modem current
    // meanwhile) stops; no properties open.
    for (Modem* m = model_.Modems; m; m = m->Next)
        m->Dragging = false;
    // With PlacingNew dropped as well, a later drag does not open properties when it ends.
    DraggingModem = PlacingNew = false;
    model_.CurrentModem = nullptr;
    view_.ResetCursors();
}

// Resets only the editor's own flags; the model's current and active pointers are left to the
// caller.
void BoardEditor::ForgetModems()
{
    Connecting = DraggingModem = DragArmed = PlacingNew = false;
    ConnectMode = DeleteMode = CopyMode = false;
    connectPressPending_ = false;
    view_.ResetCursors();
}

// Ends a placement or a drag by release, Enter or a right press on the moving modem. Both branches
// leave no current modem, since OpenCurrentProperties clears it itself.
void BoardEditor::PutDown()
{
    if (model_.CurrentModem)
        model_.CurrentModem->Dragging = false;
    DraggingModem = false;
    view_.ResetCursors();
    model_.Modified = true;
    if (PlacingNew) {
        // Cleared before the properties open, so anything they call back finds the placement
        // finished.
        PlacingNew = false;
        OpenCurrentProperties();
    } else {
        model_.CurrentModem = nullptr;
    }
    view_.DrawNetwork();
}

// ------------------------------------------------------------ menu commands

void BoardEditor::DeleteCurrent()
{
    Modem* m = model_.CurrentModem;
    // Cleared before the checks, so a refusal or a No also leaves no current modem.
    model_.CurrentModem = nullptr;
    if (!m || !model_.Modems || model_.TransferActive)
        return;
    if (Warn("Do you want to delete this modem ?", MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // Deleting the modem in hand must end the drag too, or DraggingModem would stay set and
    // MayInsert would keep refusing.
    if (DraggingModem && m->Dragging) {
        DraggingModem = PlacingNew = false;
        view_.ResetCursors();
    }
    // The view lets go of the modem while the pointer is still valid; after DeleteModem it must
    // not be followed.
    view_.ModemRemoving(m);
    model_.DeleteModem(m);
    view_.DrawNetwork();
    emit model_.Events().NetworkChanged();
    if (model_.SingleMode)
        view_.SingleModemDeleted();
}

void BoardEditor::CopyCurrent()
{
    const Modem* source = model_.CurrentModem;
    if (!source || DraggingModem)
        return;
    // Taken before CurrentModem is pointed at the copy. Modified is set later, when PutDown ends
    // the placement.
    Modem* copy = model_.CopyModem(*source);
    copy->SetX(MouseX - 15);
    copy->SetY(MouseY - 25);
    view_.ModemAdded(copy);
    PlacingNew = true;
    model_.CurrentModem = model_.ActiveModem = copy;
    StartPlacing(copy);
    view_.DrawNetwork();
    emit model_.Events().NetworkChanged();
}

void BoardEditor::StartConnectMode()
{
    DeleteMode = CopyMode = false;
    ConnectMode = true;
    view_.SetBoardCursor(EditCursor::Connect);
}

void BoardEditor::StartDeleteMode()
{
    ConnectMode = CopyMode = false;
    DeleteMode = true;
    view_.SetBoardCursor(EditCursor::Delete);
}

void BoardEditor::StartCopyMode()
{
    ConnectMode = DeleteMode = false;
    CopyMode = true;
    view_.SetBoardCursor(EditCursor::Copy);
}

ModeCommands BoardEditor::AvailableModes() const
{
    ModeCommands modes;
    modes.Delete = model_.Modems != nullptr;
    // A single-modem board with its modem offers Delete only; an empty board offers nothing.
    modes.Connect = modes.Copy = modes.Delete && !model_.SingleMode;
    return modes;
}

// Ends the three modes only. A running connection is not touched, which is why ReleaseOnBoard
// calls EndConnection first.
void BoardEditor::EndModes()
{
    view_.ResetCursors();
    ConnectMode = DeleteMode = CopyMode = false;
}

void BoardEditor::DeleteCurrentConnection()
{
    model_.DeleteConnection(model_.CurrentModem, model_.MobileRoutes);
    model_.CurrentModem = nullptr;
    view_.DrawNetwork();
}

void BoardEditor::MakeCurrentMaster()
{
    Modem* m = model_.CurrentModem;
    model_.CurrentModem = nullptr;
    if (!m)
        return;
    // Asks only when an incoming route would be lost; on No the model stays as it was.
    if (m->RouteParent &&
        Warn("Do you want to make this modem as Master and remove incoming route ?",
             MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // The former master is redrawn first, so m ends with the master look even if both are the same
    // modem.
    if (Modem* previous = model_.MakeMaster(m))
        view_.SetLook(previous, ModemLook::Modem);
    view_.SetLook(m, ModemLook::Master);
    view_.DrawNetwork();
}

void BoardEditor::OpenCurrentProperties()
{
    if (model_.CurrentModem)
        view_.OpenProperties(model_.CurrentModem);
    model_.CurrentModem = nullptr;
}

// The command reads and clears CurrentModem, so the active modem is copied there and stays
// selected afterwards.
void BoardEditor::MakeActiveMaster()
{
    model_.CurrentModem = model_.ActiveModem;
    MakeCurrentMaster();
}

void BoardEditor::OpenActiveProperties()
{
    model_.CurrentModem = model_.ActiveModem;
    OpenCurrentProperties();
}

void BoardEditor::ToggleMobileRoutes()
{
    // The view sets the mode in the model, so the test below already sees the new value.
    view_.SetMobileRoutes(!model_.MobileRoutes);
    if (!model_.MobileRoutes && model_.ActiveModem && model_.ActiveModem->IsMobile)
        model_.ActiveModem = nullptr;
    view_.DrawNetwork();
    model_.RoutesStale = true;
}

// --------------------------------------------------------------- connecting

void BoardEditor::ConnectFromCurrent()
{
    if (model_.CurrentModem)
        StartConnection(model_.CurrentModem);
}

void BoardEditor::StartConnection(Modem* source)
{
    model_.CurrentModem = source;
    Connecting = true;
    // The rubber band starts with its end inside the source figure: a modem at (100, 200) gives
    // (115, 244).
    BandEnd = QPoint(source->GetX() + 15, source->GetY() + 44);
    view_.SetBoardCursor(EditCursor::Connect);
    view_.Repaint();
}

void BoardEditor::EndConnection()
{
    Connecting = false;
    connectPressPending_ = false;
    model_.CurrentModem = nullptr;
    view_.ResetCursors();
}

// Reached by a release on a modem. Without a source, or on the source itself, no route is tried.
void BoardEditor::FinishConnection(Modem* target)
{
    Modem* source = model_.CurrentModem;
    const bool mobile = model_.MobileRoutes;
    if (source && target != source) {
        if (target == model_.Master) {
            Warn("Route can't direct to master !!");
        } else {
            // The first try never replaces a route. Only after a Yes is it repeated with replacing
            // allowed, and a loop found by either try is reported below.
            ConnectResult r = model_.Connect(source, target, mobile, false);
            if (r == ConnectResult::NeedsReplace &&
                Warn(mobile ? "Replace existing mobile route ??" : "Replace existing route ??",
                     MsgButtons::YesNo, "Question") == MsgAnswer::Yes)
                r = model_.Connect(source, target, mobile, true);
            if (r == ConnectResult::WouldCycle)
                Warn("Route can't make a loop !!");
        }
    }
    view_.DrawNetwork();
    // In connect mode one click on the source starts the connection and a second on the target
    // ends it. The first release clears the pending flag and keeps the band; another release on
    // the source gives up.
    if (connectPressPending_ && target == source)
        connectPressPending_ = false; // the release of the press that started it
    else
        EndConnection();
    ConnectMode = false;
}

// -------------------------------------------------------------------- mouse

void BoardEditor::LeftPress(Modem* m, QPoint pos)
{
    if (DeleteMode) {
        model_.CurrentModem = m;
        // The modem may be deleted here, so m is not followed in the rest of this branch.
        DeleteCurrent();
        view_.ResetCursors();
        model_.RoutesStale = true;
    } else if (CopyMode) {
        model_.CurrentModem = m;
        CopyCurrent();
        model_.RoutesStale = true;
    } else if (ConnectMode) {
        // A mobile can't be a route's source, so the mode ends without starting a connection.
        if (m->IsMobile) {
            model_.CurrentModem = nullptr;
            view_.ResetCursors();
            ConnectMode = false;
            ShowWarning(QStringLiteral("Mobile modem can't be in middle of route"));
            return;
        }
        MouseX = pos.x();
        MouseY = pos.y();
        StartConnection(m);
        connectPressPending_ = true;
    } else if (!Connecting && !DraggingModem) {
        // The press only arms a drag; MoveOverModem starts it. Until then MouseX and MouseY hold
        // the press point in image coordinates, not board coordinates.
        DragArmed = true;
        MouseX = pos.x();
        MouseY = pos.y();
    }
}

void BoardEditor::PressOnModem(Modem* m, Qt::MouseButton button, QPoint pos)
{
    // Remembered because a delete press leaves no active modem, even when the question was
    // answered No.
    const bool deleting = DeleteMode && button == Qt::LeftButton;
    if (button == Qt::RightButton) {
        // Must come before CurrentModem is set below, since PutDown clears it.
        if (DraggingModem && m->Dragging)
            PutDown();
        Connecting = connectPressPending_ = false;
        model_.CurrentModem = m;
        MouseX = pos.x();
        MouseY = pos.y();
        view_.RaiseModem(m);
    } else if (button == Qt::LeftButton) {
        LeftPress(m, pos);
    }
    // The pressed modem may be gone (deleted above): it is only looked up.
    model_.ActiveModem = deleting ? nullptr : (model_.Contains(m) ? m : nullptr);
    // After a copy press the source is active again, not the copy, because the line above
    // overrides what CopyCurrent set.
    if (model_.ActiveModem)
        view_.FollowSelection(model_.ActiveModem);
    // ConnectMode is left alone: the connection it started is still open, and FinishConnection
    // clears it.
    DeleteMode = CopyMode = false;
    view_.Repaint();
    // Looked up again because the calls above may have removed the modem.
    if (button == Qt::RightButton && model_.Contains(m))
        view_.ShowModemPopup(m, pos);
}

void BoardEditor::MoveOverModem(Modem* m, QPoint pos)
{
    AutoscrollByFigure(m);
    if (m->Dragging) {
        // Moves by the distance from the grab point: a figure at 100, grabbed at 15 with the mouse
        // now at 22, goes to 107. Positions stop at 0.
        m->SetX(qMax(0, m->GetX() + pos.x() - GrabX));
        m->SetY(qMax(0, m->GetY() + pos.y() - GrabY));
        view_.ModemMoved(m);
    }
    if (Connecting && m != model_.CurrentModem) {
        // Turns image coordinates into board coordinates; the image begins ImageOffset below the
        // modem's position.
        BandEnd = QPoint(m->GetX() + pos.x(), m->GetY() + Modem::ImageOffset + pos.y());
        MouseX = BandEnd.x();
        MouseY = BandEnd.y();
        view_.Repaint();
    }
    // A shaky click is no drag: pressed at 10, the mouse may reach 15, and 16 starts the move.
    if (DragArmed && !Connecting &&
        (std::abs(pos.x() - MouseX) > 5 || std::abs(pos.y() - MouseY) > 5)) {
        DragArmed = false;
        // The arming is already gone, so a drag refused here needs a new press.
        if (model_.TransferActive || !model_.ActiveModem)
            return;
        model_.CurrentModem = model_.ActiveModem;
        model_.CurrentModem->Dragging = true;
        DraggingModem = true;
        // The press point becomes the grab point, so the next move also makes up the pixels spent
        // on the threshold.
        GrabX = MouseX;
        GrabY = MouseY;
        view_.SetBoardCursor(EditCursor::Move);
    }
}

void BoardEditor::ReleaseOnModem(Modem* m)
{
    DragArmed = false;
    // Ending a drag takes priority over finishing a connection.
    if (DraggingModem && m->Dragging) {
        PutDown();
        return;
    }
    if (Connecting)
        FinishConnection(m);
}

void BoardEditor::PressOnBoard(Qt::MouseButton button, QPoint pos)
{
    if (button == Qt::RightButton) {
        // NewModem and CopyCurrent place their figure by this position.
        MouseX = pos.x();
        MouseY = pos.y();
    }
}

void BoardEditor::MoveOverBoard(QPoint pos)
{
    AutoscrollByMouse(pos);
    Modem* current = model_.CurrentModem;
    // When the mouse runs ahead of the figure, its moves arrive here and the modem is brought
    // along.
    if (DraggingModem && current && current->Dragging) {
        current->MoveTo(pos.x(), pos.y());
        view_.ModemMoved(current);
    }
    if (Connecting) {
        BandEnd = pos;
        view_.Repaint();
    }
    MouseX = pos.x();
    MouseY = pos.y();
}

void BoardEditor::ReleaseOnBoard(Qt::MouseButton button)
{
    // A left release on the empty board drops the connection without making a route.
    if (button == Qt::LeftButton && Connecting) {
        EndConnection();
        view_.DrawNetwork();
    }
    EndModes();
}

void BoardEditor::AutoscrollByFigure(const Modem* modem)
{
    const ScrollView s = view_.Scrolling();
    const int x = modem->GetX() - s.H;
    const int y = modem->GetY() - s.V;
    int dx = 0;
    int dy = 0;
    // Example: in an 800 wide client a figure at 780 needs 810, so the view scrolls right by 30,
    // one image width. If both edges apply, the right one wins.
    if (s.Client.width() < x + 30)
        dx = 30;
    else if (x < ScrollMargin)
        dx = -30;
    if (s.Client.height() < y + 50)
        dy = 50;
    else if (y < ScrollMargin)
        dy = -50;
    if (dx || dy)
        view_.ScrollBy(dx, dy);
}

void BoardEditor::AutoscrollByMouse(QPoint pos)
{
    const ScrollView s = view_.Scrolling();
    const int x = pos.x() - s.H;
    const int y = pos.y() - s.V;
    int dx = 0;
    int dy = 0;
    // Works from the outer size, so 16 more is taken off when the board can scroll sideways: at
    // width 800 scrolling starts beyond 768 instead of 784.
    if (x > s.Outer.width() - ScrollMargin - (s.HMax > 0 ? 16 : 0))
        dx = ScrollMargin;
    else if (x < ScrollMargin)
        dx = -ScrollMargin;
    // At outer height 600 scrolling starts below y = 520 when VMax is above 0 (600 - 16 - 40 -
    // 24), otherwise below 536.
    if (y + 24 > s.Outer.height() - ScrollMargin - (s.VMax > 0 ? 40 : 24))
        dy = ScrollMargin;
    else if (y < ScrollMargin)
        dy = -ScrollMargin;
    if (dx || dy)
        view_.ScrollBy(dx, dy);
}

// --------------------------------------------------------------------- keys

bool BoardEditor::KeyDown(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter first puts down a modem in hand; only without one does it open the active modem's
        // properties.
        if (DraggingModem && model_.CurrentModem) {
            PutDown();
        } else if (model_.ActiveModem) {
            OpenActiveProperties();
        }
        return true;
    case Qt::Key_Escape:
        EndModes();
        return true;
    case Qt::Key_Delete:
        // The key counts as handled even when no modem is active.
        if (model_.ActiveModem) {
            model_.CurrentModem = model_.ActiveModem;
            DeleteCurrent();
        }
        return true;
    default:
        return false;
    }
}
