/*
 * Groups the modems of a network into one table of bytes per definition file, and turns such
 * tables into tab-separated text. The export and the copy of a cell range both pass their cells
 * through ExportCell, so both keep to one cell layout. Saving writes the export text to a file.
 * The split into printed pages works on column widths and row heights alone and needs no table.
 */
#include "designer/files/propertytable.h"

#include "designer/model/modemmodel.h"
#include "platform/wholefile.h"


QList<PropertyTable> BuildPropertyTables(const ModemNetwork& network, const PropertyRowsOf& rows)
{
    QList<PropertyTable> tables;
    QList<QList<const Modem*>> columns; // the modems of each table, in list order
    for (const Modem* m : network.ModemList()) {
        const QByteArray file = m->DefinitionFileName();
        qsizetype t = 0;
        while (t < tables.size() && tables[t].DefinitionFile != file)
            ++t;
        // tables and columns grow together, so index t stands for the same type in both.
        if (t == tables.size()) {
            PropertyTable table;
            table.DefinitionFile = file;
            table.Caption = file.left(file.size() - 4);
            tables.append(table);
            columns.append(QList<const Modem*>());
        }
        columns[t].append(m);
    }
    for (qsizetype t = 0; t < tables.size(); ++t) {
        PropertyTable& table = tables[t];
        // The label column adds one: three modems give four columns, and column c shows modem c -
        // 1 of the type.
        const int count = int(columns[t].size()) + 1;
        for (int c = 1; c < count; ++c) {
            const QList<PropertyRow> column = rows(*columns[t][c - 1]);
            for (int r = 0; r < column.size(); ++r) {
                // Only the first modem's column adds rows. A later modem with more rows loses the
                // surplus.
                if (r >= table.Cells.size()) {
                    // The labels come from the first column's rows.
                    if (c > 1)
                        break;
                    // The row gets its full width at once, so later columns can be set by index
                    // and cells without a value stay empty.
                    table.Cells.append(QList<QByteArray>(count));
                    table.Cells[r][0] = column[r].Label;
                }
                table.Cells[r][c] = column[r].Value;
            }
        }
    }
    return tables;
}

QByteArray ExportCell(const QByteArray& cell)
{
    QByteArray out = cell;
    // Replaces byte for byte, so a CR LF inside a cell becomes two blanks.
    for (char& ch : out)
        if (ch == '\t' || ch == '\r' || ch == '\n')
            ch = ' ';
    return out;
}

QByteArray PropertyTablesText(const QList<PropertyTable>& tables)
{
    QByteArray text;
    for (const PropertyTable& t : tables) {
        text += "Modem type " + t.Caption + "\r\n";
        for (const QList<QByteArray>& row : t.Cells) {
            for (int c = 0; c < row.size(); ++c) {
                if (c > 0)
                    text += '\t';
                text += ExportCell(row[c]);
            }
            text += "\r\n";
        }
        text += "\r\n\r\n";
    }
    return text;
}

QByteArray CellRangeText(const PropertyTable& table, int top, int left, int bottom, int right)
{
    QByteArray text;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            if (c > left)
                text += '\t';
            text += ExportCell(table.Cell(r, c));
        }
        text += "\r\n";
    }
    return text + "\r\n";
}

bool SavePropertyTables(const QString& path, const QList<PropertyTable>& tables, QString* error)
{
    // An existing file at path is left untouched in this case, and the call still counts as a
    // success.
    if (tables.isEmpty())
        return true;
    return WriteWholeFile(path, PropertyTablesText(tables), error);
}

namespace
{
// Splits items 1..sizes.size()-1 into bands that, with item 0, stay below
// room once scaled; each band holds at least one item.
QList<QPair<int, int>> Bands(const QList<int>& sizes, double scale, double room)
{
    // Sizes 20, 50, 50, 50 at scale 2 with room 250 give bands 1-2 and 3-3: (20 + 50 + 50) * 2 =
    // 240 fits, 340 does not. The first item of a band is taken unchecked, so one larger than the
    // room still gets a band and the loop moves on.
    QList<QPair<int, int>> bands;
    const int count = int(sizes.size());
    const double fixed = count > 0 ? sizes[0] : 0;
    int first = 1;
    while (first < count) {
        int last = first;
        double sum = fixed + sizes[first];
        while (last + 1 < count && (sum + sizes[last + 1]) * scale < room) {
            ++last;
            sum += sizes[last];
        }
        bands.append({first, last});
        first = last + 1;
    }
    // An empty band stands in when there is only item 0, so that the name row or label column
    // still gets a page.
    if (bands.isEmpty())
        bands.append({1, 0});
    return bands;
}
} // namespace

QList<PrintBand> PrintBands(const QList<int>& columnWidths, const QList<int>& rowHeights, double xs,
                            double ys, int pageWidth, int pageHeight, int headerHeight)
{
    const auto rows = Bands(rowHeights, ys, pageHeight - 110 - headerHeight);
    const auto columns = Bands(columnWidths, xs, pageWidth - 110);
    QList<PrintBand> pages;
    for (const auto& r : rows)
        for (const auto& c : columns)
            pages.append({r.first, r.second, c.first, c.second});
    return pages;
}
