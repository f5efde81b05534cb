// Editing on the drawing board with mouse, menus and keys: placing, dragging,
// selecting, copying, deleting, connecting, the master and the modes.
#include "designer/board/kuvacanvas.h"
#include "designer/board/kuvio.h"
#include "designer/dialogs/ominaisuus.h"
#include "designer/board/piirtopohja.h"
#include "platform/codepage.h"
#include "platform/message.h"
#include "ui_kuva.h"

#include <QScrollArea>
#include <QScrollBar>
#include <cstdlib>

namespace
{
QCursor NumberedCursor(int number)
{
    InitDesignerResources();
    const char* name = number == 5 ? "YHDISTA" : number == 6 ? "POISTA" : "KOPIOI";
    return QCursor(QPixmap(QStringLiteral(":/designer/") + QString::fromLatin1(name)), 0, 0);
}

MsgAnswer Warn(const char* text, MsgButtons buttons = MsgButtons::Ok,
               const char* caption = "Warning")
{
    return MessageBox(QString::fromLatin1(text), QString::fromLatin1(caption), buttons,
                      MsgIcon::Warning);
}
} // namespace

// ------------------------------------------------------------------ cursors

void Tpiirtopohja::SetBoardCursor(const QCursor& cursor)
{
    ui->canvas->setCursor(cursor);
}

void Tpiirtopohja::SetModemCursors(const QCursor& cursor)
{
    for (TKuvio* figure : std::as_const(figures_))
        figure->setCursor(cursor);
}

void Tpiirtopohja::ResetCursors()
{
    SetBoardCursor(Qt::ArrowCursor);
    SetModemCursors(Qt::ArrowCursor);
}

// ------------------------------------------------------- new modems, placing

void Tpiirtopohja::NewModemMenuClick(QAction* typeItem)
{
    MouseX = 30;
    MouseY = 50;
    NewModemItemClick(typeItem);
}

void Tpiirtopohja::NewModemItemClick(QAction* typeItem)
{
    if (!typeItem)
        return;
    Modem* m = MakeModem(MouseX - 15, MouseY - 25);
    m->TypeFile = typeItem->property("modemType").toByteArray();
    if (typeItem->data().toInt() == 1)
        FigureOf(m)->ShowAsMobile();
    Append(m);
    Modified = RoutesStale = true;
    CurrentModem = ActiveModem = m;
    PlacingNew = true;
    m->IsNew = true;
    ReadModemTypeInfo(m);
    ReadTypeDefaults(m);
    LastTypeItem = typeItem;
    StartPlacing(m);
    m->ModemAddress = NextAddress();
    DrawNetwork();
}

void Tpiirtopohja::StartPlacing(Modem* modem)
{
    modem->Dragging = true;
    DraggingModem = true;
    GrabX = 15;
    GrabY = 25;
    SetBoardCursor(Qt::SizeAllCursor);
}

void Tpiirtopohja::PutDown()
{
    if (CurrentModem)
        CurrentModem->Dragging = false;
    DraggingModem = false;
    ResetCursors();
    Modified = true;
    if (PlacingNew) {
        PlacingNew = false;
        Ominaisuudet2Click();
    } else {
        CurrentModem = nullptr;
    }
    DrawNetwork();
}

// ------------------------------------------------------------ menu commands

void Tpiirtopohja::Poista1Click()
{
    Modem* m = CurrentModem;
    CurrentModem = nullptr;
    if (!m || !Modems || TransferActive)
        return;
    if (MessageBox(QStringLiteral("Do you want to delete this modem ?"), QStringLiteral("Warning"),
                   MsgButtons::YesNo, MsgIcon::Warning) != MsgAnswer::Yes)
        return;
    if (ominaisuus)
        ominaisuus->ModemDeleted(m);
    if (DraggingModem && m->Dragging) {
        DraggingModem = PlacingNew = false;
        ResetCursors();
    }
    DiscardFigure(figures_.take(m));
    TestsForget(m);
    DeleteModem(m);
    DrawNetwork();
    if (SingleMode) {
        SingleFileName = "default.kof";
        SetSingleCaption();
    }
}

void Tpiirtopohja::Copy1Click()
{
    const Modem* source = CurrentModem;
    if (!source || DraggingModem)
        return;
    Modem* copy = CopyModem(*source);
    copy->SetX(MouseX - 15);
    copy->SetY(MouseY - 25);
    auto* figure = new TKuvio(copy, ui->canvas);
    figures_.insert(copy, figure);
    AttachFigure(figure);
    if (copy->IsMobile)
        figure->ShowAsMobile();
    PlacingNew = true;
    CurrentModem = ActiveModem = copy;
    StartPlacing(copy);
    DrawNetwork();
}

void Tpiirtopohja::Yhdist1Click()
{
    DeleteMode = CopyMode = false;
    ConnectMode = true;
    SetBoardCursor(NumberedCursor(5));
}

void Tpiirtopohja::Poista2Click()
{
    ConnectMode = CopyMode = false;
    DeleteMode = true;
    SetBoardCursor(NumberedCursor(6));
}

void Tpiirtopohja::Copy2Click()
{
    ConnectMode = DeleteMode = false;
    CopyMode = true;
    SetBoardCursor(NumberedCursor(7));
}

void Tpiirtopohja::Deleteconnection1Click()
{
    DeleteConnection(CurrentModem, MobileRoutesMode());
    CurrentModem = nullptr;
    DrawNetwork();
}

void Tpiirtopohja::Master1Click()
{
    Modem* m = CurrentModem;
    CurrentModem = nullptr;
    if (!m)
        return;
    if (m->RouteParent &&
        Warn("Do you want to make this modem as Master and remove incoming route ?",
             MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    if (Modem* previous = MakeMaster(m))
        FigureOf(previous)->ShowAsModem();
    FigureOf(m)->ShowAsMaster();
    DrawNetwork();
}

void Tpiirtopohja::Master2Click()
{
    CurrentModem = ActiveModem;
    Master1Click();
}

void Tpiirtopohja::Ominaisuudet2Click()
{
    if (ominaisuus && CurrentModem) {
        ominaisuus->ShowModem(CurrentModem);
        // Opened by a command (a modem put down, Enter, a menu): typing goes
        // to its name at once. A click that only makes the open window
        // follow the selection leaves the keyboard on the board.
        ominaisuus->activateWindow();
    }
    CurrentModem = nullptr;
}

void Tpiirtopohja::Ominaisuudet4Click()
{
    CurrentModem = ActiveModem;
    Ominaisuudet2Click();
}

void Tpiirtopohja::MobileRoutes1Click()
{
    // The item toggles the mode; its check mark only shows the model.
    SetMobileRoutes(!MobileRoutes);
    if (!MobileRoutesMode() && ActiveModem && ActiveModem->IsMobile)
        ActiveModem = nullptr;
    DrawNetwork();
    RoutesStale = true;
}

// --------------------------------------------------------------- connecting

void Tpiirtopohja::Viiva1Click()
{
    if (CurrentModem)
        StartConnection(CurrentModem);
}

void Tpiirtopohja::StartConnection(Modem* source)
{
    CurrentModem = source;
    Connecting = true;
    BandEnd = QPoint(source->GetX() + 15, source->GetY() + 44);
    SetBoardCursor(NumberedCursor(5));
    ui->canvas->update();
}

void Tpiirtopohja::EndConnection()
{
    Connecting = false;
    connectPressPending_ = false;
    CurrentModem = nullptr;
    ResetCursors();
}

void Tpiirtopohja::FinishConnection(Modem* target)
{
    Modem* source = CurrentModem;
    const bool mobile = MobileRoutesMode();
    if (source && target != source) {
        if (target == Master) {
            Warn("Route can't direct to master !!");
        } else {
            ConnectResult r = Connect(source, target, mobile, false);
            if (r == ConnectResult::NeedsReplace &&
                Warn(mobile ? "Replace existing mobile route ??" : "Replace existing route ??",
                     MsgButtons::YesNo, "Question") == MsgAnswer::Yes)
                r = Connect(source, target, mobile, true);
            if (r == ConnectResult::WouldCycle)
                Warn("Route can't make a loop !!");
        }
    }
    DrawNetwork();
    if (connectPressPending_ && target == source)
        connectPressPending_ = false; // the release of the press that started it
    else
        EndConnection();
    ConnectMode = false;
}

// -------------------------------------------------------------------- mouse

void Tpiirtopohja::LeftPressOnModem(Modem* m, QPoint pos)
{
    if (DeleteMode) {
        CurrentModem = m;
        Poista1Click();
        ResetCursors();
        RoutesStale = true;
    } else if (CopyMode) {
        CurrentModem = m;
        Copy1Click();
        RoutesStale = true;
    } else if (ConnectMode) {
        if (m->IsMobile) {
            CurrentModem = nullptr;
            ResetCursors();
            ConnectMode = false;
            ShowWarning(QStringLiteral("Mobile modem can't be in middle of route"));
            return;
        }
        MouseX = pos.x();
        MouseY = pos.y();
        StartConnection(m);
        connectPressPending_ = true;
    } else if (!Connecting && !DraggingModem) {
        DragArmed = true;
        MouseX = pos.x();
        MouseY = pos.y();
    }
}

void Tpiirtopohja::KuvioMouseDown(TKuvio* figure, Qt::MouseButton button, QPoint pos)
{
    Modem* m = figure->Model();
    const bool deleting = DeleteMode && button == Qt::LeftButton;
    if (button == Qt::RightButton) {
        if (DraggingModem && m->Dragging)
            PutDown();
        Connecting = connectPressPending_ = false;
        CurrentModem = m;
        MouseX = pos.x();
        MouseY = pos.y();
        figure->BringFigureToFront();
    } else if (button == Qt::LeftButton) {
        LeftPressOnModem(m, pos);
    }
    // The pressed figure may be gone (deleted above): it is only looked up.
    ActiveModem = deleting ? nullptr : (Contains(m) ? m : nullptr);
    if (ominaisuus && ominaisuus->isVisible() && ActiveModem)
        ominaisuus->ShowModem(ActiveModem);
    DeleteMode = CopyMode = false;
    ui->canvas->update();
    if (button == Qt::RightButton && Contains(m))
        ui->PopupMenu2->popup(figure->mapToGlobal(pos));
}

void Tpiirtopohja::KuvioMouseMove(TKuvio* figure, QPoint pos)
{
    Modem* m = figure->Model();
    figure->setCursor(ui->canvas->cursor());
    AutoscrollByFigure(m);
    if (m->Dragging) {
        figure->SetX(qMax(0, m->GetX() + pos.x() - GrabX));
        figure->SetY(qMax(0, m->GetY() + pos.y() - GrabY));
        UpdateCanvasSize();
        ui->canvas->update();
    }
    if (Connecting && m != CurrentModem) {
        BandEnd = QPoint(m->GetX() + pos.x(), m->GetY() + Modem::ImageOffset + pos.y());
        MouseX = BandEnd.x();
        MouseY = BandEnd.y();
        ui->canvas->update();
    }
    if (DragArmed && !Connecting &&
        (std::abs(pos.x() - MouseX) > 5 || std::abs(pos.y() - MouseY) > 5)) {
        DragArmed = false;
        if (TransferActive || !ActiveModem)
            return;
        CurrentModem = ActiveModem;
        CurrentModem->Dragging = true;
        DraggingModem = true;
        GrabX = MouseX;
        GrabY = MouseY;
        SetBoardCursor(Qt::SizeAllCursor);
    }
}

void Tpiirtopohja::KuvioMouseUp(TKuvio* figure, Qt::MouseButton, QPoint)
{
    Modem* m = figure->Model();
    DragArmed = false;
    if (DraggingModem && m->Dragging) {
        PutDown();
        return;
    }
    if (Connecting)
        FinishConnection(m);
}

void Tpiirtopohja::FormMouseDown(Qt::MouseButton button, QPoint pos)
{
    if (button == Qt::RightButton) {
        MouseX = pos.x();
        MouseY = pos.y();
    }
}

void Tpiirtopohja::FormMouseMove(QPoint pos)
{
    AutoscrollByMouse(pos);
    if (DraggingModem && CurrentModem && CurrentModem->Dragging) {
        FigureOf(CurrentModem)->MoveTo(pos.x(), pos.y());
        UpdateCanvasSize();
        ui->canvas->update();
    }
    if (Connecting) {
        BandEnd = pos;
        ui->canvas->update();
    }
    MouseX = pos.x();
    MouseY = pos.y();
}

void Tpiirtopohja::FormMouseUp(Qt::MouseButton button, QPoint)
{
    if (button == Qt::LeftButton && Connecting) {
        EndConnection();
        DrawNetwork();
    }
    ResetCursors();
    ConnectMode = DeleteMode = CopyMode = false;
}

void Tpiirtopohja::AutoscrollByFigure(const Modem* modem)
{
    QScrollBar* h = ui->scroller->horizontalScrollBar();
    QScrollBar* v = ui->scroller->verticalScrollBar();
    const QSize client = ui->scroller->viewport()->size();
    const int x = modem->GetX() - h->value();
    const int y = modem->GetY() - v->value();
    if (client.width() < x + 30)
        h->setValue(h->value() + 30);
    else if (x < ScrollMargin)
        h->setValue(h->value() - 30);
    if (client.height() < y + 50)
        v->setValue(v->value() + 50);
    else if (y < ScrollMargin)
        v->setValue(v->value() - 50);
}

void Tpiirtopohja::AutoscrollByMouse(QPoint pos)
{
    QScrollBar* h = ui->scroller->horizontalScrollBar();
    QScrollBar* v = ui->scroller->verticalScrollBar();
    const int x = pos.x() - h->value();
    const int y = pos.y() - v->value();
    const int width = ui->scroller->width();
    const int height = ui->scroller->height();
    if (x > width - ScrollMargin - (h->maximum() > 0 ? 16 : 0))
        h->setValue(h->value() + ScrollMargin);
    else if (x < ScrollMargin)
        h->setValue(h->value() - ScrollMargin);
    if (y + 24 > height - ScrollMargin - (v->maximum() > 0 ? 40 : 24))
        v->setValue(v->value() + ScrollMargin);
    else if (y < ScrollMargin)
        v->setValue(v->value() - ScrollMargin);
}

// --------------------------------------------------------------------- keys

bool Tpiirtopohja::FormKeyDown(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (DraggingModem && CurrentModem)
            PutDown();
        else if (ActiveModem)
            Ominaisuudet4Click();
        return true;
    case Qt::Key_Escape:
        ResetCursors();
        ConnectMode = DeleteMode = CopyMode = false;
        return true;
    case Qt::Key_Delete:
        if (ActiveModem) {
            CurrentModem = ActiveModem;
            Poista1Click();
        }
        return true;
    case Qt::Key_Insert:
        if (LastTypeItem && !DraggingModem && (!SingleMode || !Modems))
            NewModemItemClick(LastTypeItem);
        return true;
    default:
        return false;
    }
}
