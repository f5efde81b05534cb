#pragma once
// The property table: the parameters of all modems of the drawing board side
// by side, one read-only grid per modem type chosen by a tab bar, a column
// per modem and a row per property row. The grey label column and name row
// are ordinary cells, so Select all and Copy take them. The contents come
// from BuildPropertyTables; this window only shows, copies, saves and prints
// them. An MDI child of the main window; at most one at a time (arvotaulu).
#include "designer/files/propertytable.h"
#include "designer/model/modemmodel.h"
#include "host/mdichild.h"

#include <QMainWindow>
#include <QPointer>
#include <memory>

class BoardView;
class ModemTypes;
class QPrinter;
class QTableWidget;
enum class PrintResult;
namespace Ui
{
class Tarvotaulu;
}

class Tarvotaulu : public QMainWindow, public MdiChild
{
    Q_OBJECT

public:
    // Builds the tables of network's modems with the definition files of
    // types, and builds them again whenever the network tells of a change
    // (a modem edited, a file read, modems come or gone, values taken).
    // view opens a modem's properties, gives the font of the labels and is
    // maximised when the table closes. types and view are used only while
    // the network stands. Deletes itself when closed. With a
    // main window and no parent it opens as one of its MDI children.
    Tarvotaulu(ModemNetwork* network, ModemTypes* types, BoardView* view,
               QWidget* parent = nullptr);
    ~Tarvotaulu() override;

    QList<QMenu*> MergedMenus() const override;

    // Destroys every grid and builds the tables again from the network.
    void RebuildTables();
    // The grid of tab k, and the number of tabs.
    QTableWidget* Grid(int k) const;
    int TabCount() const { return int(tables_.size()); }
    const QList<PropertyTable>& Tables() const { return tables_; }

    // The selected rectangle of the current tab's grid as the clipboard gets
    // it; empty without a tab.
    QByteArray SelectionText() const;
    // Writes the export of all tables to path; false (after the message that
    // says why) when it could not be written. Without a tab nothing is made.
    bool SaveAsText(const QString& path);
    // Prints every table tiled over landscape pages on printer, which must be
    // set up already. NothingToPrint without a tab.
    PrintResult PrintTables(QPrinter& printer) const;

    // Handlers.
    void PrintProTable1Click();
    void Closeprotable1Click();
    void Saveastextfile1Click();
    void Exit1Click();
    void Copy1Click();
    void Selectall1Click();
    // A double-click on a modem's column opens its modem in the properties
    // dialog: the first modem of the network whose address is the column's
    // "Modem address:" cell.
    void GridDblClick(int row, int column);

    Ui::Tarvotaulu* Form() const { return ui.get(); }

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void BuildTables();
    QTableWidget* MakeGrid(const PropertyTable& table);
    QByteArray Header(int tab, int page, bool firstPage) const;

    std::unique_ptr<Ui::Tarvotaulu> ui;
    BoardView* View() const { return network_ ? view_ : nullptr; }

    NetworkRef network_;
    ModemTypes* types_;
    BoardView* view_;
    QList<PropertyTable> tables_;
};

// The open property table, null while there is none.
extern QPointer<Tarvotaulu> arvotaulu;
