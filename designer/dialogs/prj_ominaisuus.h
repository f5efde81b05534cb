#pragma once
// The project properties dialog: a view of the board's project record
// (ModemNetwork::Project). Each drawing board makes its own when it opens;
// the board shows it modelessly and hides it when it closes. What the user
// edits goes into the record at once (Cancel keeps it, as the controls did);
// values the program puts into the controls never run the user's handlers.
#include "designer/model/modemmodel.h"
#include "designer/model/projectrecord.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class BoardView;
class QButtonGroup;
class QIODevice;
class QLineEdit;
namespace Ui
{
class Tprj_ominaisuus;
}

class Tprj_ominaisuus : public QDialog
{
    Q_OBJECT

public:
    // network holds the record; view takes the caption and the state of
    // "&Mobile routes" and is used only while the network stands. Without a
    // network the dialog keeps a record of its own.
    Tprj_ominaisuus(ModemNetwork* network, BoardView* view, QWidget* parent = nullptr);
    ~Tprj_ominaisuus() override;

    // Set by the board's New in project mode; the dialog's OK then names the
    // project.
    bool NewProject = false;

    bool IsVirtualRouting() const;
    // The text as a number in the project's address format; the text stays.
    AddressValue AddressToInt(const QByteArray& text) const;
    // Project mode: the board's caption becomes "Project: " + the name.
    void UpdateBoardCaption();
    // The project block from the record.
    void SaveToStream(QIODevice& out) const;
    // Reads the project block into the record and the controls; the board's
    // caption names the project and fileName (the file system's bytes),
    // "&Mobile routes" is enabled for source routing only. False (nothing
    // changed) when the block is cut off or damaged.
    bool LoadFromStream(QIODevice& in, const QByteArray& fileName);
    // Puts the record into the controls.
    void ShowRecord();

    // The user chose a protocol: its rules, then length 1 and offset 0.
    void addresstypeChange(int index);
    void OKBtnClick();
    void CancelBtnClick();
    void RoutingTypeClick(int index);
    // The address format: a change makes the routes stale.
    void hexaddressClick(int index);

    Ui::Tprj_ominaisuus* Form() const { return ui.get(); }

protected:
    void showEvent(QShowEvent* e) override;
    // Escape is Cancel.
    void reject() override;

private:
    ProjectRecord& Record() const;
    // The protocol rules for the selected protocol: enabled states and the
    // length maximum, the values kept.
    void ApplyProtocolRules();
    // A text edited by the user: into the record, or refused with a message.
    void TextEdited(QLineEdit* edit, QByteArray& field, int limit);

    std::unique_ptr<Ui::Tprj_ominaisuus> ui;
    BoardView* View() const { return network_ ? view_ : nullptr; }

    NetworkRef network_;
    BoardView* view_;
    ProjectRecord own_; // the record while the dialog has no network (tests)
    QButtonGroup* hexaddress_;
    QButtonGroup* routingType_;
};

// The dialog of the open drawing board; null while none exists.
extern QPointer<Tprj_ominaisuus> prj_ominaisuus;
