/*
 * Builds the board window, connects its menu items to their handlers and keeps one figure for each
 * modem in step with the model's linked list. Edits and mode changes end in DrawNetwork, which
 * updates the figures, route tables and canvas size and then asks for a repaint that comes back
 * through FormPaint. Menus are enabled or disabled as they open, from the mode, the active or
 * clicked modem and a running transfer. The dialogs and the latest file are handled by messages
 * the board posts to itself, so neither runs inside the constructor or the show event. When modems
 * go, whatever points at them must let go before the model frees them; ClearModems keeps that
 * order.
 */
#include "designer/board/piirtopohja.h"
#include "designer/board/boardtransfer.h"

#include "designer/board/boardpainting.h"
#include "designer/board/kuvacanvas.h"
#include "designer/board/kuvio.h"
#include "designer/dialogs/ominaisuus.h"
#include "designer/dialogs/prj_ominaisuus.h"
#include "designer/files/recentfiles.h"
#include "designer/dialogs/suoja.h"
#include "platform/codepage.h"
#include "platform/postedmessage.h"
#include "host/mdiwindow.h"
#include "host/windowhost.h"
#include "ui_kuva.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QScrollArea>
#include <QStyle>

QPointer<Tpiirtopohja> piirtopohja;

namespace
{
// Key of the dynamic property in which a type item carries its type name; BuildModemTypeMenus sets
// it.
const char* const kTypeProperty = "modemType";
const QString kSingleCaption = QStringLiteral("Setup single modem : ");

} // namespace

// BoardEditor and BoardFiles take the board twice, once as the model and once as the view. As base
// classes they are built before the member Types, so BoardFiles gets its own folder list and
// cannot borrow the one in Types.
Tpiirtopohja::Tpiirtopohja(bool singleMode, QWidget* parent)
    : QMainWindow(parent), BoardEditor(*this, *this), BoardFiles(*this, *this, DefinitionFolders()),
      Types(DefinitionFolders()), ui(new Ui::Tpiirtopohja)
{
    ui->setupUi(this);
    // An accepted close also deletes the board; the global piirtopohja is a QPointer and then
    // turns null by itself.
    setAttribute(Qt::WA_DeleteOnClose);
    QFont boardFont(QStringLiteral("Courier New"));
    boardFont.setBold(true);
    boardFont.setPixelSize(13);
    setFont(boardFont);
    menuBar()->hide(); // the main window shows these menus
    ui->PopupMenu1->menuAction()->setVisible(false);
    ui->PopupMenu2->menuAction()->setVisible(false);
    ui->canvas->Board = this;
    ui->canvas->setAutoFillBackground(false);
    // The view takes its new size after the board's own resize (its scroll
    // bars come and go with the canvas), so the canvas follows the view.
    ui->scroller->viewport()->installEventFilter(this);
    SingleMode = singleMode;
    if (SingleMode)
        setWindowTitle(kSingleCaption);
    ConnectCommands();
    // Lets the route code repaint the board without knowing its class. Routes is a member, so the
    // captured pointer is valid as long as Routes is.
    Routes.Redraw = [this] { DrawNetwork(); };
    // A modem written by its properties: its figure shows the new name and
    // the board the network as it now stands.
    connect(&Events(), &NetworkEvents::ModemEdited, this, [this](Modem* modem) {
        // A modem without a figure on this board is passed over, but the network is still redrawn.
        if (TKuvio* figure = FigureOf(modem))
            figure->SetName(modem->Name);
        DrawNetwork();
    });
    piirtopohja = this;
    // Posted rather than called, so the dialogs are made only after construction has ended. Until
    // then the board has none, which is why their pointers are tested before use.
    PostMessage(this, WM_KUVA_CREATEFORMS);
    FormCreate();
}

// The dialogs hold pointers to the board's ModemNetwork and BoardView parts. Left to Qt's deletion
// of child widgets they would outlive those bases, since QMainWindow is the first base and is
// destroyed last; so they are deleted here.
Tpiirtopohja::~Tpiirtopohja()
{
    ClearModems();
    for (QPointer<QWidget>& form : companions_)
        delete form.data();
}

void Tpiirtopohja::FormCreate()
{
    // The larger of the scroll bar's thickness and half its shortest slider: a style with 16 and
    // 42 gives max(16, 21) = 21.
    ScrollMargin = qMax(style()->pixelMetric(QStyle::PM_ScrollBarExtent),
                        style()->pixelMetric(QStyle::PM_ScrollBarSliderMin) / 2);
    if (Host())
        Host()->SwitchToolButtons(WindowHost::ToolEvent::BoardCreated);
    BuildModemTypeMenus();
    CreatePort();
    ReadFileList();
    AddFileListItems();
}

void Tpiirtopohja::ConnectCommands()
{
    // Takes only handlers without arguments that return void; triggered's checked flag is dropped.
    // Tallennanimell1Click returns bool and therefore has its own lambda below.
    const auto on = [this](QAction* a, void (Tpiirtopohja::*slot)()) {
        connect(a, &QAction::triggered, this, slot);
    };
    on(ui->Uusi1, &Tpiirtopohja::NewClick);
    on(ui->Avaa1, &Tpiirtopohja::Avaa1Click);
    on(ui->Tallenna1, &Tpiirtopohja::Tallenna1Click);
    connect(ui->Tallennanimell1, &QAction::triggered, this, [this] { Tallennanimell1Click(); });
    on(ui->Lataa1, &Tpiirtopohja::LataaModeemi1Click);
    on(ui->Tallenna2, &Tpiirtopohja::TallennaModeemi1Click);
    connect(ui->Sulje1, &QAction::triggered, this, [this] { CloseMdiWindow(this); });
    connect(ui->Exit1, &QAction::triggered, this, [] {
        if (Host())
            Host()->CloseMainWindow();
    });
    on(ui->Yhdist1, &Tpiirtopohja::Yhdist1Click);
    on(ui->Poista2, &Tpiirtopohja::Poista2Click);
    on(ui->Copy2, &Tpiirtopohja::Copy2Click);
    on(ui->Master2, &Tpiirtopohja::Master2Click);
    on(ui->Ominaisuudet4, &Tpiirtopohja::Ominaisuudet4Click);
    on(ui->MobileRoutes1, &Tpiirtopohja::MobileRoutes1Click);
    on(ui->Piirruudestaan1, &Tpiirtopohja::Piirruudestaan1Click);
    on(ui->Arvotaulu1, &Tpiirtopohja::Arvotaulu1Click);
    on(ui->Viiva1, &Tpiirtopohja::Viiva1Click);
    on(ui->Poista1, &Tpiirtopohja::Poista1Click);
    on(ui->Copy1, &Tpiirtopohja::Copy1Click);
    on(ui->Deleteconnection1, &Tpiirtopohja::Deleteconnection1Click);
    on(ui->Master1, &Tpiirtopohja::Master1Click);
    on(ui->Ominaisuudet2, &Tpiirtopohja::Ominaisuudet2Click);
    on(ui->Reitit1, &Tpiirtopohja::Reitit1Click);
    on(ui->Nytreitti1, &Tpiirtopohja::Nytreitti1Click);
    on(ui->NytReitti2, &Tpiirtopohja::NytReitti2Click);
    // The lambdas using this name the global dialog pointers and so read them at the click. At
    // connection time the dialogs do not exist yet, and a click before they do is ignored.
    const auto show = [](QWidget* w) {
        if (w) {
            w->show();
            w->raise();
        }
    };
    connect(ui->Suojaus1, &QAction::triggered, this, [show] { show(suoja); });
    connect(ui->Projektiominaisuudet1, &QAction::triggered, this, [show] { show(prj_ominaisuus); });
    connect(ui->PopProperties1, &QAction::triggered, this, [show] { show(prj_ominaisuus); });
    ConnectMenus();
    ConnectPrintCommands();
    SetUpTestMenu();
}

void Tpiirtopohja::ConnectMenus()
{
    connect(ui->Laheta1, &QAction::triggered, this, &Tpiirtopohja::Lhetarvot1Click);
    connect(ui->Laheta2, &QAction::triggered, this, &Tpiirtopohja::Transmitparrou1Click);
    connect(ui->Vastaanota1, &QAction::triggered, this, &Tpiirtopohja::Haearvot1Click);
    connect(ui->Tiedosto1, &QMenu::aboutToShow, this, &Tpiirtopohja::FileMenuShow);
    connect(ui->Modeemi1, &QMenu::aboutToShow, this, &Tpiirtopohja::ModemMenuShow);
    connect(ui->Projekti1, &QMenu::aboutToShow, this, &Tpiirtopohja::ProjectMenuShow);
    connect(ui->PopupMenu1, &QMenu::aboutToShow, this, &Tpiirtopohja::BoardPopupShow);
    connect(ui->PopupMenu2, &QMenu::aboutToShow, this, &Tpiirtopohja::ModemPopupShow);
    // Connected to the menu and not to its items, so the connection holds when BuildModemTypeMenus
    // clears and refills it. The handler learns the type from the chosen action.
    for (QMenu* m : {ui->UusiModeemi1, ui->UusiMobile1})
        connect(m, &QMenu::triggered, this, &Tpiirtopohja::NewModemMenuClick);
    for (QMenu* m : {ui->PopUusiModeemi1, ui->PopUusiMobile1})
        connect(m, &QMenu::triggered, this, &Tpiirtopohja::NewModemItemClick);
    // A menu's hint shows while its title is under the mouse.
    for (QMenu* m : findChildren<QMenu*>())
        m->menuAction()->setStatusTip(m->statusTip());
}

QList<QMenu*> Tpiirtopohja::MergedMenus() const
{
    return {ui->Tiedosto1, ui->Modeemi1, ui->Projekti1, ui->Sarjaportti1, ui->Testnet1};
}

KuvaCanvas* Tpiirtopohja::Canvas() const
{
    return ui->canvas;
}

QScrollArea* Tpiirtopohja::Scroller() const
{
    return ui->scroller;
}

int Tpiirtopohja::ViewHeight() const
{
    return ui->scroller->height();
}

QMenu* Tpiirtopohja::BoardPopup() const
{
    return ui->PopupMenu1;
}

QMenu* Tpiirtopohja::ModemPopup() const
{
    return ui->PopupMenu2;
}

bool Tpiirtopohja::FactoryMode() const
{
    // Without a host window the board is not in factory mode.
    return Host() && Host()->IsFactoryMode();
}

bool Tpiirtopohja::PropertyVisible(int mask) const
{
    // The one-argument method hides the model's two-argument one, so the base has to be named
    // here.
    return ModemNetwork::PropertyVisible(mask, FactoryMode());
}

bool Tpiirtopohja::MobileRoutesMode() const
{
    return MobileRoutes;
}

void Tpiirtopohja::SetMobileRoutes(bool on)
{
    MobileRoutes = on;
    // setChecked does not emit triggered, so this does not run MobileRoutes1Click again.
    ui->MobileRoutes1->setChecked(on);
}

// ---------------------------------------------------------------- lifecycle

bool Tpiirtopohja::event(QEvent* e)
{
    if (const PostedMessage* m = AsPostedMessage(e)) {
        if (m->message == WM_KUVA_CREATEFORMS) {
            CreateCompanionForms();
            return true;
        }
        if (m->message == WM_KUVA_OPENLATEST) {
            OpenLatest();
            return true;
        }
    }
    // A Ctrl key on its way to the menus' shortcuts: Connect, Delete and
    // Copy are enabled or not by what their modes need now, not by the
    // Modem menu's state at its last opening.
    if (e->type() == QEvent::ShortcutOverride &&
        (static_cast<QKeyEvent*>(e)->modifiers() & Qt::ControlModifier))
        UpdateShortcutStates();
    return QMainWindow::event(e);
}

void Tpiirtopohja::CreateCompanionForms()
{
    // Owned by the board rather than the application, so that no dialog
    // outlives the board whose modems it points at.
    ModemNetwork* model = this;
    BoardView* view = this;
    prj_ominaisuus = new Tprj_ominaisuus(model, view);
    ominaisuus = new Tominaisuus(model, &Types, view);
    suoja = new Tsuoja(model, view);
    // The board keeps its own pointers beside the globals, so hiding and deleting reach the
    // dialogs it made, whatever the globals point at by then. A dialog already gone reads as null.
    companions_[0] = prj_ominaisuus.data();
    companions_[1] = ominaisuus.data();
    companions_[2] = suoja.data();
}

void Tpiirtopohja::HideCompanionForms()
{
    for (QPointer<QWidget>& form : companions_)
        if (form)
            form->hide();
}

void Tpiirtopohja::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Only the first showing posts the message; hiding and showing the board again does not reopen
    // a file.
    if (!openLatestPosted_) {
        openLatestPosted_ = true;
        PostMessage(this, WM_KUVA_OPENLATEST);
    }
    ui->canvas->setFocus();
}

void Tpiirtopohja::SetProjectName(const QByteArray& name)
{
    // Must come before the caption, which reads the ProjectFileName set here. For the name "Net1"
    // the caption starts with "Project: Net1 | file: " and ends in "Net1.kpf".
    ProposeProjectFile(name);
    setWindowTitle(QStringLiteral("Project: ") + FromCp1252(name) + QStringLiteral(" | file: ") +
                   QFile::decodeName(ProjectFileName));
}

void Tpiirtopohja::SetMobileRoutesAllowed(bool allowed, bool uncheck)
{
    ui->MobileRoutes1->setEnabled(allowed);
    // With uncheck false the item is disabled but the mode stays as it is.
    if (!allowed && uncheck) {
        SetMobileRoutes(false);
        Redraw();
    }
}

bool Tpiirtopohja::CanCloseForExit()
{
    // A refusal leaves everything as it was. Agreement only hides the dialogs; the modems stay
    // until closeEvent, which asks for itself.
    if (!QuerySaveChanges())
        return false;
    HideCompanionForms();
    return true;
}

void Tpiirtopohja::closeEvent(QCloseEvent* e)
{
    if (!QuerySaveChanges()) {
        e->ignore();
        return;
    }
    HideCompanionForms();
    CloseTable();
    e->accept();
    if (Host())
        Host()->SwitchToolButtons(WindowHost::ToolEvent::BoardClosed);
    // A project that never named a file adds none to the list.
    if (!SingleMode && Named)
        UpdateFileList();
    // Done at the close because the deletion asked for by WA_DeleteOnClose comes later. The
    // destructor's second call then finds no figures left.
    ClearModems();
}

void Tpiirtopohja::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    DrawNetwork();
}

bool Tpiirtopohja::eventFilter(QObject* watched, QEvent* e)
{
    // Only observes: the event is passed on, so the viewport still handles its own resize.
    if (e->type() == QEvent::Resize && watched == ui->scroller->viewport())
        UpdateCanvasSize();
    return QMainWindow::eventFilter(watched, e);
}

// ------------------------------------------------------------ figures, types

TKuvio* Tpiirtopohja::FigureOf(const Modem* modem) const
{
    return figures_.value(modem, nullptr);
}

// The position is set before ModemAdded because a figure places its label and image where the
// model says when it is made.
Modem* Tpiirtopohja::MakeModem(int x, int y)
{
    auto* modem = new Modem;
    modem->SetX(x);
    modem->SetY(y);
    ModemAdded(modem);
    return modem;
}

void Tpiirtopohja::AttachFigure(TKuvio* figure)
{
    connect(figure, &TKuvio::MouseDown, this, &Tpiirtopohja::KuvioMouseDown);
    connect(figure, &TKuvio::MouseMove, this, &Tpiirtopohja::KuvioMouseMove);
    connect(figure, &TKuvio::MouseUp, this, &Tpiirtopohja::KuvioMouseUp);
}

// Does not take the figure out of figures_; the caller has to. Until the deferred deletion its
// Model() may point at a freed modem, so nothing should use the figure after this call.
void Tpiirtopohja::DiscardFigure(TKuvio* figure)
{
    // The figure may be the one whose mouse handler runs now: it goes once
    // the handler has returned, and hears nothing until then.
    if (!figure)
        return;
    disconnect(figure, nullptr, this, nullptr);
    figure->SetShown(false);
    figure->DropRouteList(); // its lines belong to the model, which goes now
    figure->deleteLater();
}

void Tpiirtopohja::ClearModems()
{
    // The transfer's modem goes with the others; so does the transfer.
    if (transfer_)
        transfer_->Transfer().Abort();
    for (TKuvio* figure : std::as_const(figures_))
        DiscardFigure(figure);
    // The table is keyed by modem address. An entry left behind could be found again by a new
    // modem that happens to get the same address.
    figures_.clear();
    // Passes the dialog's own modem, whichever it is, so the dialog lets go of it before it is
    // freed.
    if (ominaisuus)
        ominaisuus->ModemDeleted(ominaisuus->Modem);
    // Null stands for all modems.
    TestsForget(nullptr);
    // The base frees the modems, after the transfer, figures, dialog and tests have dropped them.
    ModemNetwork::ClearModems();
    // A placement or a connection under way went with its modem.
    ForgetModems();
}

void Tpiirtopohja::BuildModemTypeMenus()
{
    const QList<QMenu*> menus = {ui->PopUusiModeemi1, ui->UusiModeemi1, ui->PopUusiMobile1,
                                 ui->UusiMobile1};
    for (QMenu* m : menus)
        m->clear();
    const QList<QByteArray> types = Types.BuildCatalogue();
    if (types.isEmpty()) {
        // An empty submenu would not say where the files were looked for.
        QString none = QStringLiteral("No definition files (*.kmf) in ") +
                       Types.Folders().join(QStringLiteral(", "));
        // A single ampersand in a menu text marks a shortcut letter and is not shown. Doubled,
        // "R&D" becomes "R&&D" and reads "R&D" on screen.
        none.replace(QLatin1Char('&'), QStringLiteral("&&"));
        for (QMenu* m : menus)
            m->addAction(none)->setEnabled(false);
    }
    for (const QByteArray& type : types) {
        QString caption = FromCp1252(type);
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const QString hint = QStringLiteral("modem ") + FromCp1252(type);
        // Tag 0 marks an item for an ordinary modem, 1 one for a mobile.
        const auto add = [&](QMenu* menu, int tag) {
            QAction* a = menu->addAction(caption);
            a->setData(tag);
            // The type is kept in its original code page 1252 bytes, because the caption is
            // converted and has its ampersands doubled and cannot serve as the name.
            a->setProperty(kTypeProperty, type);
            a->setStatusTip(hint);
            a->setToolTip(hint);
        };
        add(ui->PopUusiModeemi1, 0);
        add(ui->UusiModeemi1, 0);
        add(ui->PopUusiMobile1, 1);
        add(ui->UusiMobile1, 1);
    }
}

void Tpiirtopohja::ReadModemTypeInfo(Modem* modem)
{
    Types.ReadModemTypeInfo(*modem, FactoryMode());
}

void Tpiirtopohja::CheckTypeFileCrc(Modem* modem)
{
    Types.CheckTypeFileCrc(*modem, FactoryMode());
}

// -------------------------------------------------------------------- menus

void Tpiirtopohja::FileMenuShow()
{
    // The mode is fixed for the board's life, so the single-modem texts never have to be changed
    // back.
    if (!SingleMode)
        return;
    const auto relabel = [](QAction* a, const char* text, const char* hint) {
        a->setText(QString::fromLatin1(text));
        a->setStatusTip(QString::fromLatin1(hint));
        a->setToolTip(QString::fromLatin1(hint));
    };
    relabel(ui->Uusi1, "&New single", "Create new single setup modem");
    relabel(ui->Avaa1, "&Open single", "Open existing single modem setup file");
    relabel(ui->Tallenna1, "&Save single", "Save current single modem setup file");
    relabel(ui->Tallennanimell1, "S&ave single as...",
            "Save current single modem setup file as given filename");
    relabel(ui->Sulje1, "&Close single", "Close single form");
}

void Tpiirtopohja::ProjectMenuShow()
{
    if (!SingleMode)
        return;
    // Set at every opening, since SetMobileRoutesAllowed may have enabled "Mobile routes" in
    // between.
    ui->Reitit1->setEnabled(false);
    ui->MobileRoutes1->setEnabled(false);
    ui->Projektiominaisuudet1->setEnabled(false);
}

void Tpiirtopohja::BoardPopupShow()
{
    if (SingleMode) {
        // Single mode allows one modem, so the item is enabled only while the list is empty.
        ui->PopUusiModeemi1->menuAction()->setEnabled(Modems == nullptr);
        ui->PopUusiMobile1->menuAction()->setEnabled(false);
        ui->PopProperties1->setEnabled(false);
    } else {
        // Outside mobile-route mode a mobile is hidden, so none can be added then.
        ui->PopUusiMobile1->menuAction()->setEnabled(MobileRoutesMode());
    }
}

void Tpiirtopohja::ModemPopupShow()
{
    const Modem* clicked = CurrentModem;
    if (SingleMode) {
        for (QAction* a : {ui->Viiva1, ui->Copy1, ui->Master1, ui->Nytreitti1})
            a->setEnabled(false);
    } else {
        // A connection cannot be started from a mobile here.
        ui->Viiva1->setEnabled(!(clicked && clicked->IsMobile));
        const bool shown = VirtualRoutingMode() && clicked && clicked->RouteListVisible();
        ui->Nytreitti1->setText(shown ? QStringLiteral("&Hide route")
                                      : QStringLiteral("&Show route"));
    }
    ui->Laheta2->setEnabled(!TransferActive); // only while the board's port is closed
}

void Tpiirtopohja::ModemMenuShow()
{
    // In project mode this is always enabled; in single mode only while there is no modem.
    ui->UusiModeemi1->menuAction()->setEnabled(!SingleMode || Modems == nullptr);
    ui->UusiMobile1->menuAction()->setEnabled(!SingleMode && MobileRoutesMode());
    if (ActiveModem) {
        for (QAction* a : {ui->Yhdist1, ui->Copy2, ui->NytReitti2})
            a->setEnabled(!SingleMode);
        ui->Master2->setEnabled(!SingleMode && !ActiveModem->IsMobile);
        for (QAction* a :
             {ui->Poista2, ui->Ominaisuudet4, ui->Tulostaominaisuudet1, ui->Lataa1, ui->Tallenna2})
            a->setEnabled(true);
        for (QAction* a : {ui->Vastaanota1, ui->Laheta1})
            a->setEnabled(!TransferActive);
        return;
    }
    // Delete works without an active modem, since it starts a mode; it only needs some modem to
    // exist.
    ui->Poista2->setEnabled(Modems != nullptr);
    for (QAction* a : {ui->Copy2, ui->Master2, ui->Ominaisuudet4, ui->Tulostaominaisuudet1,
                       ui->Lataa1, ui->Tallenna2, ui->NytReitti2, ui->Vastaanota1, ui->Laheta1})
        a->setEnabled(false);
    // Otherwise Connect keeps the state it had; UpdateShortcutStates also sets it.
    if (!Modems || SingleMode)
        ui->Yhdist1->setEnabled(false);
}

void Tpiirtopohja::UpdateShortcutStates()
{
    // Qt does not trigger the shortcut of a disabled action, so the states must be right before
    // the key is matched.
    const ModeCommands modes = AvailableModes();
    ui->Yhdist1->setEnabled(modes.Connect);
    ui->Poista2->setEnabled(modes.Delete);
    ui->Copy2->setEnabled(modes.Copy);
}

void Tpiirtopohja::ShowBoardPopup(QPoint globalPos)
{
    ui->PopupMenu1->popup(globalPos);
}

// ----------------------------------------------------------------- painting

bool Tpiirtopohja::Shown(const Modem* modem) const
{
    // Null gives false, so callers can pass ActiveModem untested.
    return modem && (MobileRoutesMode() || !modem->IsMobile);
}

void Tpiirtopohja::ShowMobiles()
{
    const bool mobileMode = MobileRoutesMode();
    for (Modem* m = Modems; m; m = m->Next) {
        TKuvio* figure = FigureOf(m);
        if (!figure)
            continue;
        if (m->IsMobile)
            figure->SetShown(mobileMode);
        // Raising in list order puts later modems above earlier ones where they overlap. Hidden
        // mobiles are left out.
        if (mobileMode || !m->IsMobile)
            figure->BringFigureToFront();
    }
}

void Tpiirtopohja::UpdateCanvasSize()
{
    // Starting from the view's size keeps the canvas at least as large as the visible area.
    QSize extent = ui->scroller->viewport()->size();
    for (Modem* m = Modems; m; m = m->Next) {
        const TKuvio* figure = FigureOf(m);
        // The name label may be wider than the image. At x = 700, an image 30 wide and a label 80
        // wide give a right edge of 780, so a view 640 wide gets a canvas 780 wide. Hidden mobiles
        // count too.
        const int right =
            m->GetX() + qMax(Modem::ImageWidth, figure ? figure->NameLabel()->width() : 0);
        extent =
            extent.expandedTo(QSize(right, m->GetY() + Modem::ImageOffset + Modem::ImageHeight));
    }
    // Resizing the canvas can make scroll bars come or go, which resizes the viewport and leads
    // back here through eventFilter. Leaving an equal size alone ends that round.
    if (ui->canvas->size() != extent)
        ui->canvas->resize(extent);
}

void Tpiirtopohja::DrawNetwork()
{
    if (Modems)
        ShowMobiles();
    SyncRouteViews();
    UpdateCanvasSize();
    // update only schedules a paint, so several redraws in a row can end in one FormPaint.
    ui->canvas->update();
}

void Tpiirtopohja::PaintNetwork(QPainter& painter) const
{
    PaintRoutes(painter, Modems, ui->canvas->size(), palette().color(QPalette::Base),
                MobileRoutesMode());
}

void Tpiirtopohja::FormPaint(QPainter& painter) const
{
    // Comes first because it paints the background; the rubber band and the frame go on top.
    PaintNetwork(painter);
    // The band runs from the current modem to BandEnd, dotted in mobile-route mode and solid
    // otherwise.
    if (Connecting && CurrentModem)
        PaintRubberBand(painter, CurrentModem, BandEnd,
                        MobileRoutesMode() ? Qt::DotLine : Qt::SolidLine);
    // An active mobile gets no frame while its figure is hidden.
    if (Modems && Shown(ActiveModem))
        PaintSelectionFrame(painter, ActiveModem, Qt::blue);
}
