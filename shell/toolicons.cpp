/*
 * Paints the program's small pictures with drawing commands instead of loading them. A table maps
 * each button name to a function that draws on an 18 x 18 grid; ToolButtonIcon prepares an empty
 * picture and a black pen, then runs the function found. ProgramIcon draws on its own canvas and
 * shares only the modem shape. The shape helpers leave their last brush or pen set on the painter,
 * so the order of drawing steps matters.
 */
#include "shell/toolicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>
#include <map>

namespace
{

// The coordinates in the table below are written for this size and are not scaled, so a larger
// value only adds empty space at the right and bottom.
constexpr int kSize = 18;

// Leaves the green pen set; a caller that draws on must choose its own pen, as "OpenBtn" does for
// its plus sign.
void Screen(QPainter& p) // a small terminal screen with a prompt
{
    p.setBrush(QColor(20, 40, 90));
    p.drawRect(2, 3, 13, 10);
    p.setPen(QColor(120, 255, 120));
    p.drawLine(4, 6, 6, 8);
    p.drawLine(6, 8, 4, 10);
    p.drawLine(8, 10, 11, 10);
}

// x and y are the corner of the box; the aerial rises four rows above y. The outline uses the
// caller's pen.
void Modem(QPainter& p, int x, int y) // a box with an aerial
{
    p.setBrush(QColor(230, 200, 80));
    p.drawRect(x, y, 7, 5);
    p.drawLine(x + 5, y, x + 6, y - 4);
}

// The legs reach two columns beyond the body on both sides: a chip at x = 9 spans columns 7 to 17,
// the last one of the picture.
void Chip(QPainter& p, int x, int y) // a memory chip with legs
{
    p.setBrush(QColor(60, 60, 60));
    p.drawRect(x, y, 6, 8);
    for (int i = 1; i < 8; i += 2) {
        p.drawLine(x - 2, y + i, x, y + i);
        p.drawLine(x + 6, y + i, x + 8, y + i);
    }
}

void Sheet(QPainter& p, int x, int y, const QColor& c) // a page of text
{
    p.setBrush(c);
    p.drawRect(x, y, 8, 10);
    for (int i = 3; i < 10; i += 2)
        p.drawLine(x + 2, y + i, x + 6, y + i);
}

void Printer(QPainter& p)
{
    // The page comes first so that the printer body, starting at row 8, covers its lower part and
    // the paper seems to stick out.
    Sheet(p, 5, 1, Qt::white);
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(1, 8, 15, 6);
    p.setBrush(QColor(40, 200, 40));
    p.drawRect(13, 10, 1, 1);
}

using Painter = std::function<void(QPainter&)>;

const std::map<QString, Painter>& Painters()
{
    // Built on the first call and kept for the whole run, so the iterators that ToolButtonIcon
    // compares belong to the same map.
    static const std::map<QString, Painter> painters = {
        {"OpenBtn",
         [](QPainter& p) {
             Screen(p);
             p.setPen(QPen(QColor(200, 0, 0), 2));
             p.drawLine(14, 11, 14, 17);
             p.drawLine(11, 14, 17, 14);
         }},
        {"SetupBtn",
         [](QPainter& p) {
             p.setBrush(QColor(170, 170, 190));
             p.drawEllipse(3, 3, 11, 11);
             p.setBrush(Qt::white);
             p.drawEllipse(6, 6, 5, 5);
             // Each bar is 16 long and centred on the wheel, so it sticks out at both ends: four
             // bars, 45 degrees apart, make eight teeth. Saving and restoring the painter keeps
             // the turns from adding up.
             for (int i = 0; i < 4; ++i) {
                 p.save();
                 p.translate(8.5, 8.5);
                 p.rotate(45.0 * i);
                 p.drawRect(-1, -8, 2, 16);
                 p.restore();
             }
         }},
        {"ProgramBtn",
         [](QPainter& p) {
             p.setBrush(QColor(230, 200, 80));
             p.drawRect(1, 5, 7, 8);
             p.setBrush(QColor(80, 160, 230));
             p.drawRect(10, 5, 7, 8);
             p.drawLine(8, 7, 10, 7);
             p.drawLine(8, 11, 10, 11);
         }},
        {"DrawingBtn",
         [](QPainter& p) {
             Modem(p, 1, 11);
             Modem(p, 10, 5);
             Modem(p, 1, 3);
             // Set after the modems, whose outlines would otherwise become blue and dashed too.
             p.setPen(QPen(QColor(0, 0, 200), 1, Qt::DashLine));
             p.drawLine(5, 11, 11, 10);
             p.drawLine(5, 8, 11, 7);
         }},
        {"SingleModemBtn", [](QPainter& p) { Modem(p, 4, 8); }},
        {"FlashBtn",
         [](QPainter& p) {
             Chip(p, 5, 6);
             p.setBrush(QColor(255, 210, 0));
             p.drawPolygon(QPolygon({{11, 0}, {6, 5}, {9, 5}, {6, 10}, {13, 4}, {10, 4}}));
         }},
        {"FlashmBtn",
         [](QPainter& p) {
             Chip(p, 2, 2);
             Chip(p, 9, 8);
         }},
        {"CutBtn",
         [](QPainter& p) {
             p.drawLine(5, 1, 11, 11);
             p.drawLine(12, 1, 6, 11);
             p.setBrush(Qt::white);
             p.drawEllipse(2, 11, 5, 5);
             p.drawEllipse(10, 11, 5, 5);
         }},
        {"CopyBtn",
         [](QPainter& p) {
             Sheet(p, 2, 1, Qt::white);
             Sheet(p, 7, 6, QColor(255, 255, 200));
         }},
        {"PasteBtn",
         [](QPainter& p) {
             p.setBrush(QColor(170, 120, 60));
             p.drawRect(1, 2, 10, 14);
             p.setBrush(QColor(200, 200, 200));
             p.drawRect(4, 1, 4, 3);
             Sheet(p, 8, 6, Qt::white);
         }},
        {"PrintBtn", [](QPainter& p) { Printer(p); }},
        {"SpeedButton1",
         [](QPainter& p) {
             Printer(p);
             p.setPen(QPen(QColor(200, 0, 0), 2));
             p.drawLine(2, 3, 5, 6);
         }},
        {"TietojaBtn",
         [](QPainter& p) {
             p.setBrush(QColor(40, 90, 200));
             p.drawEllipse(1, 1, 15, 15);
             p.setPen(QPen(Qt::white, 2));
             p.drawPoint(9, 5);
             p.drawLine(9, 8, 9, 13);
         }},
    };
    return painters;
}

} // namespace

QIcon ToolButtonIcon(const QString& name)
{
    const auto it = Painters().find(name);
    if (it == Painters().end())
        return QIcon();
    QPixmap pixmap(kSize, kSize);
    // A new pixmap has undefined contents; without this the unpainted parts could show garbage.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The painters in the table count on this black pen and set another only where they need one.
    p.setPen(Qt::black);
    it->second(p);
    // Painting must be finished before the icon takes the pixmap.
    p.end();
    return QIcon(pixmap);
}

QIcon ProgramIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::black, 1.5));
    // The drawing below uses a 16 x 16 grid, doubled to 32 x 32; pen widths double as well, so 1.5
    // becomes 3 pixels.
    p.scale(2.0, 2.0);
    Modem(p, 2, 9);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 90, 200), 1));
    // Qt counts angles in sixteenths of a degree, counter-clockwise from three o'clock. Both arcs
    // have their centre at (8, 3) and run from -30 to 90 degrees.
    p.drawArc(5, 0, 6, 6, -30 * 16, 120 * 16);
    p.drawArc(3, -2, 10, 10, -30 * 16, 120 * 16);
    p.end();
    return QIcon(pixmap);
}
