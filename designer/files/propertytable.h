#pragma once
// The property table's contents without a window: one table per modem type,
// in the order in which each type's first modem stands in the modem list,
// with a column per modem of the type (column 0 the row labels, row 0 the
// names) and a row per row of the property rows (PropertySheet::GetRow).
// Also the table's tab-separated export and copy texts and the tiling of a
// table over printed pages. Plain bytes (Windows-1252); no widgets.
#include "designer/model/propertysheet.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class Modem;
class ModemNetwork;

struct PropertyTable {
    QByteArray Caption;        // the type name: definition file name without extension
    QByteArray DefinitionFile; // shared by every modem of the table
    QList<QList<QByteArray>> Cells; // [row][column]; every row has every column

    int RowCount() const { return int(Cells.size()); }
    int ColumnCount() const { return Cells.isEmpty() ? 0 : int(Cells.front().size()); }
    QByteArray Cell(int row, int column) const { return Cells.value(row).value(column); }
};

// The rows of one modem, in order.
using PropertyRowsOf = std::function<QList<PropertyRow>(const Modem&)>;

// The tables of the network's modems; empty without modems. The labels of a
// table are those of its first modem; a modem with fewer rows leaves the
// rest of its column empty.
QList<PropertyTable> BuildPropertyTables(const ModemNetwork& network, const PropertyRowsOf& rows);

// A cell as the export and the clipboard carry it: TAB, CR and LF inside it
// become a blank, so that they cannot break the layout of cells and lines.
QByteArray ExportCell(const QByteArray& cell);

// The export file: for each table "Modem type " and its caption, CR LF; each
// row's cells separated by TAB, CR LF; then CR LF CR LF. Empty without tables.
QByteArray PropertyTablesText(const QList<PropertyTable>& tables);

// The cells of the rectangle from (top, left) to (bottom, right), inclusive,
// row by row, cells separated by TAB, each row followed by CR LF, and one
// more CR LF at the end. Cells outside the table are empty.
QByteArray CellRangeText(const PropertyTable& table, int top, int left, int bottom, int right);

// Writes the export of tables to path through a temporary file renamed over
// it, so a failure leaves an existing file whole. Nothing is written without
// tables. False with the reason in error when the file could not be written.
bool SavePropertyTables(const QString& path, const QList<PropertyTable>& tables, QString* error);

// One printed page of a table: the rows and columns it shows besides the
// label column and the name row.
struct PrintBand {
    int FirstRow = 1, LastRow = 0;       // LastRow < FirstRow: no row but the name row
    int FirstColumn = 1, LastColumn = 0; // likewise for columns
};

// Tiles a table of these column widths and row heights (window pixels, index
// 0 the label column and the name row) over pages of the given room (printer
// pixels), scaled by xs and ys: a band takes rows while the name row and the
// band's rows, scaled, stay below pageHeight - 110 - headerHeight, and
// columns while the label column and the band's columns stay below
// pageWidth - 110; every band takes at least one row and one column, so the
// tiling always ends. Pages run column bands within row bands.
QList<PrintBand> PrintBands(const QList<int>& columnWidths, const QList<int>& rowHeights, double xs,
                            double ys, int pageWidth, int pageHeight, int headerHeight);
