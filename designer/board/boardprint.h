#pragma once
// Printing of the drawing board: the network graph scaled to one landscape
// page, the properties of one modem, and the properties of all modems in two
// columns a page. The board's print commands pass through to this class; it
// reads the network and paints on the printer it is given, main thread only.
//
// Coordinates are printer pixels. Every job runs at Resolution dots per inch
// (PrintResolution), for which the fixed margins below were made.
#include "designer/model/modemmodel.h"
#include "host/printchoice.h"

#include <QFont>
#include <QList>
#include <functional>

class QPainter;
class QPrinter;

// One row of a modem's properties as the properties dialog lists them.
struct PrintRow {
    QByteArray Label;
    QByteArray Value;
};
// All rows of one modem in order: name, terminal address, modem address, the
// parameters shown at the present level and mode.
using PrintRowSource = std::function<QList<PrintRow>(const Modem&)>;

class BoardPrint
{
public:
    static constexpr int Resolution = PrintResolution;
    static constexpr int GraphTopMargin = 200;
    // The graph title never goes below this size; what still does not fit is
    // elided.
    static constexpr int MinTitlePoints = 8;

    // boardFont gives the family and style of the printouts; projectName is
    // the project properties' name.
    BoardPrint(const ModemNetwork& network, const QFont& boardFont, const QByteArray& projectName);

    // "&Mobile routes" is checked: mobiles and their mobile routes print.
    bool MobileRoutes = false;
    // The rows of the properties printouts; without one a modem has no rows.
    PrintRowSource Rows;

    // The job "Network of modems": the printed modems, their routes and the
    // title "Project <name>" on one landscape page. NothingToPrint when no
    // modem would print.
    PrintResult PrintGraph(QPrinter& printer) const;
    // The job "Properties of modem": the rows of modem, portrait, in the
    // column layout of PrintAllProperties without title and first frames.
    PrintResult PrintModemProperties(QPrinter& printer, const Modem& modem) const;
    // The job "List of modem properties": every modem of the list, mobiles
    // included, an empty row after each. NothingToPrint on an empty board.
    PrintResult PrintAllProperties(QPrinter& printer) const;

    // The modems the graph shows, in list order: all of them in mobile-routes
    // mode, all but the mobiles otherwise.
    QList<const Modem*> PrintedModems() const;

    // The graph's scale from the page's room over the extent: the smaller of
    // the two; above 3 it becomes 3.5 when 3.5 fits both ways, else 3.
    static double GraphScale(double sx, double sy);
    // The bitmap set for a scale: 0 up to 1.5, 1 up to 2, 2 up to 2.5, 3 up
    // to 3, 4 above.
    static int BitmapSet(double scale);
    // "MODEEMI", "MASTER" or "MOBILE" followed by the set's digit (none for 0).
    static QByteArray BitmapName(const char* figure, int set);
    // The label size: 12 points when "Wg" at 14 points is at most 19 * scale
    // pixels high, else 10 when it is at 12 points, else 8.
    static int LabelPointSize(double scale, int heightAt14, int heightAt12);

private:
    struct Column; // where the next row goes
    void DrawGraph(QPainter& painter, const QList<const Modem*>& modems) const;
    void DrawGraphTitle(QPainter& painter) const;
    // Prints the rows of modem from the column on; false when a new page
    // could not be started.
    bool PrintModem(QPainter& painter, QPrinter& printer, const Modem& modem,
                    Column& column) const;
    bool NextRow(QPainter& painter, QPrinter& printer, Column& column) const;
    void DrawColumnFrames(QPainter& painter, const Column& column, int top) const;

    const ModemNetwork& network_;
    QFont font_;
    QByteArray projectName_;
};
