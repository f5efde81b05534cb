#pragma once
// The script window: twelve script texts for Shift+F1 to Shift+F12, each with
// a Mixed box. One for the whole run, created at start; it loads the scripts
// from "scripts.txt" and the boxes from "Script texts" of the program ini file,
// and saves both on OK (and at the end of the run while it is open).
#include "terminal/scriptsfile.h"

#include <QMainWindow>

class MixedTextEdit;
class QCheckBox;
class Tterminaali;
namespace Ui
{
class TScriptSetup;
}

class TScriptSetup : public QMainWindow
{
    Q_OBJECT
public:
    // Loads the scripts (FormCreate); a damaged file is reported once and
    // what could be read is kept.
    explicit TScriptSetup(QWidget* parent = nullptr);
    // Saves first when the window is open (the run ends with it shown).
    ~TScriptSetup() override;

    // Sends script n (1..12) through terminal's SendBlock: the editor's text
    // as it stands now, decoded as mixed text when its Mixed box is ticked. An
    // empty script hands over an empty block. n out of range does nothing.
    void SendScript(int n, Tterminaali* terminal);

    // Writes "scripts.txt" (through a temporary file) and then the Mixed
    // flags; when the file cannot be written, reports it, writes no flag and
    // returns false. With a sender (the OK button) the window then hides.
    bool OkbtnClick(QObject* sender);
    // Hides the window without saving; the edited texts stay in use.
    void peruutaClick(); // button "Cancel"

    // Posts WM_SCRIPT_RECOLOUR for editor with the mixed flag.
    void QueueRecolour(MixedTextEdit* editor, bool mixed);
    // Shows editor in black and, when mixed, its escapes in blue.
    void Recolour(MixedTextEdit* editor, bool mixed);

    // Script n's editor and Mixed box (n 1..12), nullptr out of range.
    MixedTextEdit* RichEdit(int n) const;
    QCheckBox* Mixed(int n) const;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void FormDestroy();
    void Mixed1Click(int n);
    MixedTextEdit* FocusedEditor() const;

    Ui::TScriptSetup* ui;
    MixedTextEdit* editors_[kScriptCount] = {};
    QCheckBox* boxes_[kScriptCount] = {};
    bool open_ = false; // shown by a terminal and not yet hidden by OK/Cancel/close
};

extern TScriptSetup* ScriptSetup;
