#pragma once
// What the modem properties dialog holds for one modem, without the dialog:
// one record per parameter of the modem type's definition file, with whether
// it is shown and whether it may be edited at a security level, and the value
// each control would hold once the modem is loaded. The property table and
// the printouts take their rows from here (GetRow); the dialog's controls
// mirror the records. Main thread or any one thread; no widgets.
#include "designer/model/kmffile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class Modem;

// One parameter as the dialog builds it.
struct PropertyRecord {
    KmfParameter Parameter; // kind, class, label, hint, visibility mask, R items
    bool Visible = false;   // its control and label are shown
    bool Enabled = false;   // its class is not above the level
    // The value as its control holds it, in the parameter node's form: B and W
    // decimal within range, M "1" or "0", R the item index ("-1" for none), S
    // the text.
    QByteArray Value;
};

// One row of the rows the property table and the printouts list.
struct PropertyRow {
    char Kind = 'S';
    QByteArray Label;
    QByteArray Value;
};

class PropertySheet
{
public:
    // The rule of the board's PropertyVisible: always in factory mode, in
    // project mode with bit 0 of mask set, in single-modem mode with bit 1.
    static bool PropertyVisible(int mask, bool singleMode, bool factoryMode);

    // Makes one record per parameter for securityLevel (0, 5 or 9): visible
    // by the mode and the mask, never for class '9' below level 9; enabled
    // when the class character is not above the level's digit. Values start
    // as a freshly built control holds them. Clears Name and the addresses.
    void Build(const QList<KmfParameter>& parameters, int securityLevel, bool singleMode,
               bool factoryMode);

    // Rebuilds from the modem's definition file in folders when the sheet was
    // built for another definition file name or another level, then loads the
    // modem. Gives true when it rebuilt. TypeChanged tells whether the sheet
    // had been built for another file name. A missing file gives no records.
    bool Prepare(const Modem& modem, const QStringList& folders, int securityLevel, bool singleMode,
                 bool factoryMode, const std::function<bool()>& onMismatch = {});

    // Takes the modem's name and addresses and its parameter nodes, the i-th
    // node into the i-th record, each as the record's control would read it.
    // Records beyond the nodes keep their values for a new modem (it takes
    // what the dialog shows) and take the values of a fresh build for any
    // other. A node whose kind differs from its record's calls onMismatch
    // (when given): false stops the loading there, the records left treated
    // as beyond the nodes; true loads the value all the same.
    void Load(const Modem& modem, const std::function<bool()>& onMismatch = {});

    // Row index of the dialog's row iterator: 0 "Name:", 1 "Terminal
    // address:", 2 "Modem address:", then the records; below level 9 the rows
    // end at the first class-'9' record, at level 9 the row "FACTORY SETTINGS"
    // / "******" comes before it. False (row untouched) past the last row.
    bool GetRow(int index, PropertyRow& row) const;
    // Every row, in order.
    QList<PropertyRow> Rows() const;

    // Writes the records into the modem's parameter list with their visible
    // flags: typeChanged empties the list first, otherwise the nodes are
    // rewritten from the first and nodes beyond the last record stay.
    void StoreParameters(Modem& modem, bool typeChanged) const;

    // The value text of a record's control as a row shows it: B and W the
    // number, R the chosen item's text (empty for none), S the text, M
    // "<ON>" or "<OFF>".
    static QByteArray DisplayValue(const PropertyRecord& record);
    // value as a control of the record's kind reads it (see PropertyRecord).
    static QByteArray ReadAs(const PropertyRecord& record, const QByteArray& value);
    // A freshly built control's value.
    static QByteArray DefaultValue(const PropertyRecord& record);

    QList<PropertyRecord> Records;
    QByteArray Name;
    QByteArray TerminalAddress;
    QByteArray ModemAddress; // decimal
    QByteArray BuiltFor;     // definition file name; empty before the first build
    char BuiltLevel = 0;     // '0', '5' or '9'; 0 before the first build
    bool TypeChanged = false;

private:
    int FirstFactory() const { return firstFactory_; }
    int firstFactory_ = -1; // index of the first class-'9' record, -1 when none
};

// The rows of modem as the properties dialog would give them, read from its
// definition file in folders; a missing file gives the three address rows.
QList<PropertyRow> ModemPropertyRows(const Modem& modem, const QStringList& folders, int securityLevel);
