/*
 * Edits the scripts, keeps them on disk and sends them to a terminal. FormCreate fills the editors
 * from the scripts file and the Mixed boxes from the program ini; OkbtnClick writes both back.
 * SendScript takes its text from the editors, not from the file. Blue marking runs through a
 * message the window posts to itself: typing, pasting, a click on a box or loading queues it, and
 * event() carries it out. The open_ flag tells the destructor whether unsaved work is still on
 * screen.
 */
#include "terminal/script.h"

#include "host/menubarescape.h"
#include "platform/message.h"
#include "platform/postedmessage.h"
#include "platform/settings.h"
#include "terminal/mixededit.h"
#include "terminal/mixedtext.h"
#include "terminal/terminal.h"
#include "ui_script.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShortcut>

TScriptSetup* ScriptSetup = nullptr;

TScriptSetup::TScriptSetup(QWidget* parent) : QMainWindow(parent), ui(new Ui::TScriptSetup)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Window | Qt::WindowStaysOnTopHint);
    LeaveMenuBarOnEscape(menuBar());
    // Scripts count from 1 in names and parameters but from 0 in the arrays. The form must hold
    // RichEdit1, Mixed1 and so on up to kScriptCount, as the pointers found here are used
    // unchecked.
    for (int n = 1; n <= kScriptCount; ++n) {
        editors_[n - 1] = findChild<MixedTextEdit*>(QStringLiteral("RichEdit%1").arg(n));
        boxes_[n - 1] = findChild<QCheckBox*>(QStringLiteral("Mixed%1").arg(n));
        MixedTextEdit* editor = editors_[n - 1];
        QCheckBox* box = boxes_[n - 1];
        // The box is read when the signal arrives, not when the connection is made.
        auto recolour = [this, editor, box] { QueueRecolour(editor, box->isChecked()); };
        connect(editor, &MixedTextEdit::CharacterTyped, this, recolour);
        connect(editor, &MixedTextEdit::Pasted, this, recolour);
        connect(editor, &MixedTextEdit::EscapePressed, this, &TScriptSetup::peruutaClick);
        connect(box, &QCheckBox::clicked, this, [this, n] { Mixed1Click(n); });
    }
    connect(ui->Okbtn, &QPushButton::clicked, this, [this] { OkbtnClick(ui->Okbtn); });
    connect(ui->peruuta, &QPushButton::clicked, this, &TScriptSetup::peruutaClick);
    // Serves Escape while the focus is outside the editors, which report the key through their own
    // signal.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &TScriptSetup::peruutaClick);
    connect(ui->Cut1, &QAction::triggered, this, [this] {
        if (MixedTextEdit* e = FocusedEditor())
            e->cut();
    });
    connect(ui->Copy1, &QAction::triggered, this, [this] {
        if (MixedTextEdit* e = FocusedEditor())
            e->copy();
    });
    connect(ui->Paste1, &QAction::triggered, this, [this] {
        if (MixedTextEdit* e = FocusedEditor())
            e->paste(); // the editor reports the paste, which posts the recolouring
    });
    adjustSize();
    // Needs the arrays filled above.
    FormCreate();
}

TScriptSetup::~TScriptSetup()
{
    // Runs first because it may save, and saving reads the editors and boxes, which must still
    // exist.
    FormDestroy();
    if (ScriptSetup == this)
        ScriptSetup = nullptr;
    delete ui;
}

MixedTextEdit* TScriptSetup::RichEdit(int n) const
{
    return n >= 1 && n <= kScriptCount ? editors_[n - 1] : nullptr;
}

QCheckBox* TScriptSetup::Mixed(int n) const
{
    return n >= 1 && n <= kScriptCount ? boxes_[n - 1] : nullptr;
}

MixedTextEdit* TScriptSetup::FocusedEditor() const
{
    QWidget* focus = QApplication::focusWidget();
    for (MixedTextEdit* e : editors_) {
        if (e == focus)
            return e;
    }
    return nullptr;
}

void TScriptSetup::FormCreate()
{
    const ScriptsFileContent content = ReadScriptsFile(ScriptsFilePath());
    // With no scripts file the editors stay empty and the stored flags are not even read.
    if (!content.exists)
        return;
    const ScriptFlags flags = ReadScriptFlags(ProgramIniPath());
    for (int n = 1; n <= kScriptCount; ++n) {
        boxes_[n - 1]->setChecked(flags[n - 1]);
        editors_[n - 1]->SetBytes(content.texts[n - 1]);
        // setChecked does not emit clicked, so the marking has to be queued here.
        QueueRecolour(editors_[n - 1], flags[n - 1]);
    }
    // Comes after the loop, so the scripts before the damaged one are already loaded when the
    // message appears.
    if (content.damagedAt > 0)
        MessageBox(QStringLiteral("The scripts file \"%1\" is damaged. Scripts from Shift-F%2 "
                                  "on could not be read and are empty.")
                       .arg(ScriptsFilePath())
                       .arg(content.damagedAt),
                   QString(), MsgButtons::Ok, MsgIcon::Warning);
}

void TScriptSetup::FormDestroy()
{
    // Still open means neither OK, Cancel nor the close box ended the editing, so the texts are
    // saved now. The null sender tells OkbtnClick not to hide the window.
    if (open_)
        OkbtnClick(nullptr);
}

bool TScriptSetup::OkbtnClick(QObject* sender)
{
    ScriptTexts texts;
    ScriptFlags flags{};
    for (int n = 0; n < kScriptCount; ++n) {
        texts[n] = editors_[n]->Bytes();
        flags[n] = boxes_[n]->isChecked();
    }
    QString error;
    const QString path = ScriptsFilePath();
    // The flags are written only once the file stands, so the two never disagree.
    if (!WriteScriptsFile(path, texts, &error)) {
        MessageBox(QStringLiteral("Cannot create file \"%1\". %2").arg(path, error), QString(),
                   MsgButtons::Ok, MsgIcon::Error);
        // Returning before the hide keeps the window up with its texts, so the user can try again.
        return false;
    }
    if (!WriteScriptFlags(ProgramIniPath(), flags)) {
        MessageBox(
            QStringLiteral("Cannot write the Mixed settings to \"%1\".").arg(ProgramIniPath()),
            QString(), MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    if (sender) {
        open_ = false;
        hide();
    }
    return true;
}

void TScriptSetup::peruutaClick()
{
    // The editors are not reloaded: changed texts stay in them, and SendScript would send them.
    // Clearing the flag only keeps FormDestroy from saving them.
    open_ = false;
    hide();
}

void TScriptSetup::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Spontaneous show events come from the window system, such as a restore after minimising;
    // only a show by the program starts an edit.
    if (!e->spontaneous())
        open_ = true;
}

void TScriptSetup::closeEvent(QCloseEvent* e)
{
    // The close box hides the window like Cancel; the window lives for the run.
    open_ = false;
    e->accept();
}

void TScriptSetup::SendScript(int n, Tterminaali* terminal)
{
    if (n < 1 || n > kScriptCount || !terminal)
        return;
    QByteArray block = editors_[n - 1]->Bytes();
    // With Mixed on, a typed \41 goes out as the single byte 0x41; with it off, as three
    // characters. Line breaks are CR LF by then in both cases.
    if (boxes_[n - 1]->isChecked())
        block = DecodeMixedText(block);
    terminal->SendBlock(block);
}

void TScriptSetup::Mixed1Click(int n)
{
    QueueRecolour(editors_[n - 1], boxes_[n - 1]->isChecked());
}

void TScriptSetup::QueueRecolour(MixedTextEdit* editor, bool mixed)
{
    // Posting lets the current key or paste event finish before the marks change. The wanted state
    // travels in wParam and the editor's address in lParam.
    PostMessage(this, WM_SCRIPT_RECOLOUR, mixed ? 1 : 0, reinterpret_cast<qintptr>(editor));
}

void TScriptSetup::Recolour(MixedTextEdit* editor, bool mixed)
{
    // Painting is held back so that the new marks and the moved caret appear in one step.
    editor->setUpdatesEnabled(false);
    editor->MarkEscapes(mixed);
    editor->setUpdatesEnabled(true);
}

bool TScriptSetup::event(QEvent* e)
{
    if (const PostedMessage* m = AsPostedMessage(e)) {
        if (m->message == WM_SCRIPT_RECOLOUR) {
            // The address is only compared with the window's own editors and never used as a
            // pointer itself, so a value that matches none does nothing.
            for (MixedTextEdit* editor : editors_) {
                if (reinterpret_cast<qintptr>(editor) == m->lParam)
                    Recolour(editor, m->wParam == 1);
            }
            return true;
        }
    }
    return QMainWindow::event(e);
}
