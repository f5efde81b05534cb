#pragma once
// The modem properties dialog. Each drawing board makes its own when it opens
// and hides it when it closes; the board points it at a modem and shows it.
// Its parameter controls are made at run time from the modem type's
// definition file, one per record of its PropertySheet; OK writes them back
// into the modem the dialog was built for. Main thread only.
#include "designer/model/modemmodel.h"
#include "designer/model/propertysheet.h"
#include "host/messagepresenter.h"

#include <QDialog>
#include <QPointer>
#include <memory>
#include <vector>

class BoardView;
class ModemTypes;
class QLabel;
class QLineEdit;
namespace Ui
{
class Tominaisuus;
}

class Tominaisuus : public QDialog
{
    Q_OBJECT

public:
    // network gives the level, the mode and the master and hears what OK
    // wrote; types the definition files; view the factory mode and the place
    // on the screen. Without a network the dialog shows the modem at level 0
    // in project mode, placed by the window system; types and view are used
    // only while the network stands.
    Tominaisuus(ModemNetwork* network, ModemTypes* types, BoardView* view,
                QWidget* parent = nullptr);
    ~Tominaisuus() override;

    // Points the dialog at modem and shows it: rebuilds the controls when the
    // type or the level changed (running the checksum test of the file),
    // loads the values, scrolls to the top, shows the window and puts the
    // focus in the name. Null does nothing.
    void ShowModem(::Modem* modem);
    void ShowModem() { ShowModem(Modem); }
    // Rebuilds the controls when needed and loads Modem's values into them;
    // checkFile runs the checksum test on a rebuild. Nothing without Modem.
    void PrepareControls(bool checkFile);
    // The board deletes modem: a dialog showing it hides and forgets it.
    void ModemDeleted(const ::Modem* modem);

    // A value the modem reported back: index 1 starts a series at the first
    // record, 1001 at the first factory record, any other index takes the
    // record after the last one used. The control shows the value in red
    // until OK or a rebuild. A series past the last record, or a kind that
    // does not fit the record's control, changes nothing.
    void ShowReceivedValue(int index, char kind, const QByteArray& value);

    // The rows of what the dialog shows now (see PropertySheet::GetRow).
    bool GetRow(int index, PropertyRow& row);

    // Handlers.
    void okClick();
    void poisClick(); // button "Cancel"
    void no_addressClick();

    // The modem shown; null at creation.
    ::Modem* Modem = nullptr;
    // The records the controls were built from, with the values they load.
    const PropertySheet& Sheet() const { return sheet_; }
    // The input control and caption label of record i (label null for 'M').
    QWidget* Control(int i) const { return controls_.at(size_t(i)).control; }
    QLabel* Label(int i) const { return controls_.at(size_t(i)).label; }
    int ControlCount() const { return int(controls_.size()); }
    // The distance between two rows: 25 pixels, more where the font needs it.
    int RowPitch() const { return pitch_; }
    Ui::Tominaisuus* Form() const { return ui.get(); }

protected:
    // The wheel over a spin box or list that is not being edited scrolls
    // the window instead of changing the value.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void reject() override; // Escape: the Cancel button
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    struct ControlRecord {
        QWidget* control = nullptr;
        QLabel* label = nullptr;
    };

    void BuildControls();
    void DestroyControls();
    void LoadValues();
    void ReadControls();
    void PlaceControls();
    void SizeWindow();
    QWidget* MakeControl(const PropertyRecord& r);
    void SetControlValue(size_t i, const QByteArray& value);
    QByteArray ControlValue(size_t i) const;
    void SetAddressReadOnly(bool readOnly);
    void GuardText(QLineEdit* edit, int maxBytes);
    int SecurityLevel() const;
    bool SingleMode() const;
    bool FactoryMode() const;
    ModemTypes* Types() const { return network_ ? types_ : nullptr; }
    BoardView* View() const { return network_ ? view_ : nullptr; }

    std::unique_ptr<Ui::Tominaisuus> ui;
    NetworkRef network_;
    ModemTypes* types_;
    BoardView* view_;
    PropertySheet sheet_;
    std::vector<ControlRecord> controls_;
    int receiveCursor_ = -1; // the record the last received value went to
    int pitch_ = 25;
    bool addressEdited_ = false;
    bool skipActivation_ = false;
    OwnBoxActivation ownBox_;
};

extern QPointer<Tominaisuus> ominaisuus;
