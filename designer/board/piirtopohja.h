#pragma once
// The drawing board: the MDI child on which the user draws a network of
// modems (project mode) or sets up one modem (single-modem mode). The board
// is the network model (ModemNetwork) with a view: one TKuvio per modem on
// its canvas, the routes painted between them, the menus and the editing by
// mouse and keys. Main thread only.
//
// Coordinates: board positions are those of the canvas, that is with the
// board scrolled to its origin, whatever the scroll bars show. Models, files
// and the mouse handlers all use them.
#include "designer/board/boardeditor.h"
#include "designer/board/boardview.h"
#include "designer/files/boardfiles.h"
#include "designer/model/modemmodel.h"
#include "designer/model/modemtypes.h"
#include "designer/protocol/nettest.h"
#include "designer/protocol/routes.h"
#include "host/mdichild.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <memory>

class BoardTransfer;
class ConfigTransfer;
class KuvaCanvas;
class QAction;
class QMenu;
class QPrinter;
class BoardPrint;
class QPainter;
class QScrollArea;
class TCommPort;
class TKuvio;
namespace Ui
{
class Tpiirtopohja;
}

// The editing and the file commands are BoardEditor's and BoardFiles', over
// the board's model and with the board as their view; the board inherits
// them as it inherits the model, so their fields are the board's, and its
// menu, mouse and key handlers pass through to them. The dialogs see the
// board through BoardView.
class Tpiirtopohja : public QMainWindow,
                     public MdiChild,
                     public ModemNetwork,
                     private EditorView,
                     private BoardFilesView,
                     public BoardEditor,
                     public BoardFiles,
                     public BoardView
{
    Q_OBJECT

public:
    // singleMode fixes the mode for the board's life. Posts itself
    // WM_KUVA_CREATEFORMS; its first showing posts WM_KUVA_OPENLATEST.
    explicit Tpiirtopohja(bool singleMode, QWidget* parent = nullptr);
    ~Tpiirtopohja() override;

    QList<QMenu*> MergedMenus() const override;
    // QuerySaveChanges; on true the companion dialogs are hidden.
    bool CanCloseForExit() override;

    // --- model and views
    // Frees every figure and modem.
    void ClearModems() override;
    // The figure of modem, or null.
    TKuvio* FigureOf(const Modem* modem) const;
    // A new modem with its name label at (x, y) and its figure, with the
    // figure handlers attached; not yet in the list.
    Modem* MakeModem(int x, int y);
    // PropertyVisible of the model with the main window's factory mode.
    bool PropertyVisible(int mask) const;
    bool FactoryMode() const override;
    // The model's mobile-route mode, which "&Mobile routes" shows checked.
    bool MobileRoutesMode() const;
    // Sets the mode and the item's check mark; draws nothing.
    void SetMobileRoutes(bool on) override;
    // "&Mobile routes" enabled (source routing) or disabled; uncheck also
    // turns a disabled mode off and redraws the board.
    void SetMobileRoutesAllowed(bool allowed, bool uncheck) override;
    // A new project's name: the file name is name + ".kpf" (not yet chosen
    // by the user, so the next Save asks), and the caption names both.
    void SetProjectName(const QByteArray& name) override;
    // What else the dialogs ask of the board's window (BoardView); its
    // OpenProperties is the editor's, its SetCaption the file commands'.
    QFont BoardFont() const override { return font(); }
    int ViewHeight() const override;
    QRect WindowFrame() const override { return window()->frameGeometry(); }
    void Maximize() override;

    // --- the board's commands: popup items act on the current modem, Modem
    // menu items on the active one
    void NewClick() { StartNew(); }
    // A type item of "&New modem" or "New &mobile": at the remembered mouse
    // position (popup) or at (30, 50) (Modem menu).
    void NewModemItemClick(QAction* typeItem);
    void NewModemMenuClick(QAction* typeItem);
    void Viiva1Click() { ConnectFromCurrent(); }           // popup "&Connect"
    void Yhdist1Click() { StartConnectMode(); }            // menu "C&onnect"
    void Poista1Click() { DeleteCurrent(); }               // popup "&Delete modem"
    void Poista2Click() { StartDeleteMode(); }             // menu "&Delete"
    void Copy1Click() { CopyCurrent(); }                   // popup "C&opy"
    void Copy2Click() { StartCopyMode(); }                 // menu "&Copy"
    void Deleteconnection1Click() { DeleteCurrentConnection(); }
    void Master1Click() { MakeCurrentMaster(); }
    void Master2Click() { MakeActiveMaster(); }
    void Ominaisuudet2Click() { OpenCurrentProperties(); } // popup "&Properties"
    void Ominaisuudet4Click() { OpenActiveProperties(); } // menu "&Properties"
    void MobileRoutes1Click() { ToggleMobileRoutes(); }
    void Piirruudestaan1Click() { DrawNetwork(); } // menu "&Redraw"
    // "Property &table": the board goes to its normal state and the table
    // opens, or comes to the front when it is open already.
    void Arvotaulu1Click(); // menu "Property &table"
    // Closes the property table, if one is open.
    void CloseTable();

    // --- routes (piirtopohjaroutes.cpp)
    // Brings the routes up to date and shows the tables and marks.
    void Reitit1Click(); // menu "&Routes"
    // Show route on the current modem / on the active modem.
    void Nytreitti1Click(); // menu "&Show route"
    void NytReitti2Click(); // popup menu "&Show route"
    // The figures show the route tables and marks the model holds.
    void SyncRouteViews();
    bool VirtualRoutingMode() const;

    // --- network tests (piirtopohjaroutes.cpp)
    CNetTest& Tests();
    void Testnet1Click();
    void Ping1Click();
    void PingAll1Click();
    void AdditionalTestClick(QAction* item);
    // An answer frame of command 9 from the receive handler.
    void TestAnswer(const QByteArray& frame);
    // modem (null: every modem) is about to go: no test refers to it.
    void TestsForget(const Modem* modem);
    // A test message for the board's port, which takes it over.
    void WriteTestMessage(const QByteArray& message);

    // --- the serial link to a modem and the status popup
    // Puts COM<number> onto the closed port; false with a message otherwise.
    bool SetPortNumber(int number);
    // Puts a type's settings text onto the port; false (with a message) when
    // the text is malformed and no transfer may start.
    bool SetPortSettings(const QByteArray& settings);
    // A "COM1".."COM8" item was chosen: PortNumber and the ini key follow.
    void COM11Click(QAction* item);
    // One line in the status popup: mode 1 also starts its hide timer, mode
    // 2 also sets its caption from text.
    void ShowStatus(const QString& text, int mode);

    // --- configuration transfer (piirtopohjaport.cpp)
    void TransmitValues();
    void Lhetarvot1Click() { TransmitValues(); }
    void Transmitparrou1Click() { TransmitValues(); }
    void Haearvot1Click();
    // The transfer on the board's port, made at its first use.
    ConfigTransfer& Transfer();

    // --- definition files
    // Fills the four type submenus from the definition folder.
    void BuildModemTypeMenus();
    void ReadModemTypeInfo(Modem* modem);
    void CheckTypeFileCrc(Modem* modem);

    // --- files: BoardFiles' commands; the recent items of the File menu
    void Avaa1Click() { OpenFile(); }
    void Tallenna1Click() { Save(); }
    bool Tallennanimell1Click() { return SaveAs(); } // false: cancelled or not written
    void LataaModeemi1Click() { LoadModemValues(); }
    void TallennaModeemi1Click() { SaveModemValues(); }
    void AddFileListItems();
    void RemoveFileListItems();
    void FileListItemClick(QAction* item);
    QList<QAction*> FileListItems() const { return recentItems_; }

    // --- painting
    // Shows the mobiles for the mode and repaints everything.
    void DrawNetwork() override;
    void Redraw() { DrawNetwork(); }
    // Background and routes of the present mode (no selection frame).
    void PaintNetwork(QPainter& painter) const;
    // Everything the canvas shows: PaintNetwork, the rubber band while a
    // connection runs, and the selection frame of the active modem.
    void FormPaint(QPainter& painter) const;
    void ShowMobiles();

    // --- printing (designer/piirtopohjaprint.cpp): each command asks for the
    // printer through the print dialog, prints through BoardPrint and reports
    // a job that could not start.
    void Drawing1Click();
    void Properties1Click();
    void PrintSetup1Click();
    void Print2Click();
    void PrintGraph();
    void PrintAllProperties();
    void PrintModemProperties(const Modem* modem);

    // --- mouse and keys, in board coordinates (figures: image coordinates)
    void FormMouseDown(Qt::MouseButton button, QPoint pos) { PressOnBoard(button, pos); }
    void FormMouseMove(QPoint pos) { MoveOverBoard(pos); }
    void FormMouseUp(Qt::MouseButton button, QPoint) { ReleaseOnBoard(button); }
    void KuvioMouseDown(TKuvio* figure, Qt::MouseButton button, QPoint pos); // on a modem figure
    void KuvioMouseMove(TKuvio* figure, QPoint pos);                         // on a modem figure
    void KuvioMouseUp(TKuvio* figure, Qt::MouseButton button, QPoint pos);   // on a modem figure
    // True when the key was the board's.
    bool FormKeyDown(int key);
    void ShowBoardPopup(QPoint globalPos);
    void SetModemCursors(const QCursor& cursor);

    // The board's parts, for the shell and for tests.
    Ui::Tpiirtopohja* Form() const { return ui.get(); }
    KuvaCanvas* Canvas() const;
    QScrollArea* Scroller() const;
    QMenu* BoardPopup() const;
    QMenu* ModemPopup() const;

    // The type item that made the last new modem; Insert makes another.
    QAction* LastTypeItem = nullptr;
    int PrintTopMargin = 0;
    ModemTypes Types;
    CRoutes Routes{*this};
    // The board's port to a modem, closed between transfers.
    TCommPort* CommPort1 = nullptr;
    // COM port of the next transfer, 1 meaning COM1; from the program ini.
    int PortNumber = 1;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void ConnectCommands();
    void ConnectMenus();
    void ConnectPrintCommands();
    void SetUpTestMenu();
    void FormCreate();
    void CreatePort();
    void CreateCompanionForms();
    void HideCompanionForms();

    void AttachFigure(TKuvio* figure);
    void DiscardFigure(TKuvio* figure);
    void UpdateCanvasSize();
    bool Shown(const Modem* modem) const;
    BoardPrint MakePrint() const;
    // The printer of the job through the print dialog; null when cancelled.
    QPrinter* AskPrinter(const char* title, bool landscape);

    void FileMenuShow();
    void ModemMenuShow();
    void ProjectMenuShow();
    // The Modem menu's opening applies its rules; between openings the
    // shortcuts of Connect, Delete and Copy (Ctrl+O, Ctrl+X, Ctrl+C) follow
    // AvailableModes, brought up to date before a key is matched against them.
    void UpdateShortcutStates();
    void BoardPopupShow();
    void ModemPopupShow();

    // The editor's view (piirtopohjaedit.cpp).
    void ModemAdded(Modem* modem) override;
    void ModemRemoving(Modem* modem) override;
    void SetLook(Modem* modem, ModemLook look) override;
    void ModemMoved(Modem* modem) override;
    void RaiseModem(Modem* modem) override;
    void PrepareNewModem(Modem* modem) override;
    void OpenProperties(Modem* modem) override;
    void FollowSelection(Modem* modem) override;
    void ShowModemPopup(Modem* modem, QPoint pos) override;
    void SetBoardCursor(EditCursor cursor) override;
    void ResetCursors() override;
    ScrollView Scrolling() const override;
    void ScrollBy(int dx, int dy) override;
    void Repaint() override;
    void SingleModemDeleted() override { ForgetSingleFile(); }
    // The file commands' view (piirtopohjafiles.cpp). The file dialogs run
    // modally as children named "OpenDialog1" and "SaveDialog1", made afresh
    // for every use.
    QString RunFileDialog(bool save, const QString& filter, const QString& suffix,
                          const QString& proposed, const QString& title) override;
    void DropFigures() override;
    void ModemsReplaced() override;
    QPoint ViewCentre() const override;
    void SetCaption(const QString& caption) override { setWindowTitle(caption); }
    void FileListChanged() override;
    void ShowNewProject() override;

    std::unique_ptr<Ui::Tpiirtopohja> ui;
    QList<QAction*> recentItems_;
    std::unique_ptr<BoardTransfer> transfer_;
    std::unique_ptr<NetTestHost> testHost_;
    std::unique_ptr<CNetTest> tests_;
    QByteArray testMenuBuiltFor_; // the type whose tests "&Select test" lists
    QHash<const Modem*, TKuvio*> figures_;
    QPointer<QWidget> companions_[3];
    bool openLatestPosted_ = false;
};

// The open drawing board, null while there is none. One board at a time.
extern QPointer<Tpiirtopohja> piirtopohja;
