/*
 * Turns the network model into one of three print jobs. The graph job collects its modems, derives
 * a scale from their extent and the page, and lets that scale choose label size and bitmap set
 * before it draws. The two properties jobs share a row writer, which moves a Column cursor down
 * the left column, then down the right one, then onto a new page. No progress is kept in the class
 * between jobs, since the cursor lives on the stack of the job that uses it.
 */
#include "designer/board/boardprint.h"

#include "designer/board/kuvio.h"
#include "designer/board/routedrawing.h"
#include "platform/codepage.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <algorithm>
#include <climits>

namespace
{
QFont Sized(QFont font, int points, bool bold)
{
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

// Text with its top-left corner at (x, y), as the printer canvas places it.
void TextOut(QPainter& painter, int x, int y, const QString& text)
{
    // drawText takes the baseline, so the ascent is added to turn a top edge into one.
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

// A frame from (x1, y1) to (x2, y2), the right and bottom edges excluded,
// filled white.
void Frame(QPainter& painter, int x1, int y1, int x2, int y2)
{
    // Pen and brush stay changed for the caller. The white fill covers what lies beneath, so a
    // frame must be drawn before its contents.
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)));
}

// A figure bitmap; transparent makes the colour of pixel (1, 1) see-through.
QImage Bitmap(const QByteArray& name, bool transparent)
{
    InitDesignerResources();
    QImage image(QStringLiteral(":/designer/") + QString::fromLatin1(name));
    // An image that failed to load has width 0 and leaves here too, as there is no pixel (1, 1) to
    // read.
    if (!transparent || image.width() < 2 || image.height() < 2)
        return image;
    const QRgb key = image.pixel(1, 1);
    // The loop below writes whole QRgb values, which needs 32-bit pixels, and clearing them needs
    // an alpha channel.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] | 0xFF000000u) == (key | 0xFF000000u))
                line[x] = 0;
    }
    return image;
}
} // namespace

// The cursor of a properties job. Edges and heights are set once before the first row; afterwards
// only NextRow changes Y, Right and Page, so that PrintModem can continue where the previous modem
// ended.
struct BoardPrint::Column {
    int Left = 0;  // the left column's left edge
    int Split = 0; // the edge between the columns
    int Width = 0; // the page
    int Height = 0;
    int RowHeight = 0;       // "Wg" in the rows' font
    int FirstPageRight = 0;  // the right column's first row on page 1
    int Y = 0;
    bool Right = false;
    int Page = 1;
};

BoardPrint::BoardPrint(const ModemNetwork& network, const QFont& boardFont,
                       const QByteArray& projectName)
    : network_(network), font_(boardFont), projectName_(projectName)
{
}

QList<const Modem*> BoardPrint::PrintedModems() const
{
    QList<const Modem*> printed;
    for (const Modem* m = network_.Modems; m; m = m->Next)
        if (MobileRoutes || !m->IsMobile)
            printed.append(m);
    return printed;
}

double BoardPrint::GraphScale(double sx, double sy)
{
    // The smaller ratio keeps the graph inside the page both ways. Ratios of 3.2 and 5 give 3, 3.6
    // and 4 give 3.5, and 2.4 and 3 stay at 2.4.
    const double scale = std::min(sx, sy);
    if (scale <= 3)
        return scale;
    return scale >= 3.5 ? 3.5 : 3;
}

int BoardPrint::BitmapSet(double scale)
{
    if (scale <= 1.5)
        return 0;
    if (scale <= 2)
        return 1;
    if (scale <= 2.5)
        return 2;
    if (scale <= 3)
        return 3;
    return 4;
}

QByteArray BoardPrint::BitmapName(const char* figure, int set)
{
    QByteArray name(figure);
    if (set > 0)
        name += QByteArray::number(set);
    return name;
}

int BoardPrint::LabelPointSize(double scale, int heightAt14, int heightAt12)
{
    // The size returned is one step below the one measured. At scale 2 the limit is 38 pixels, so
    // heights of 40 at 14 points and 34 at 12 points give 10.
    if (heightAt14 <= 19 * scale)
        return 12;
    if (heightAt12 <= 19 * scale)
        return 10;
    return 8;
}

// ---------------------------------------------------------------- the graph

PrintResult BoardPrint::PrintGraph(QPrinter& printer) const
{
    // Collected before the job begins, so that an empty graph never starts one.
    const QList<const Modem*> modems = PrintedModems();
    if (modems.isEmpty())
        return PrintResult::NothingToPrint;
    QPainter painter;
    if (!BeginPrintJob(printer, painter, QStringLiteral("Network of modems"), true))
        return PrintResult::NotStarted;
    DrawGraph(painter, modems);
    DrawGraphTitle(painter);
    painter.end();
    return PrintResult::Printed;
}

void BoardPrint::DrawGraph(QPainter& painter, const QList<const Modem*>& modems) const
{
    const QPaintDevice* page = painter.device();
    const int width = page->width(), height = page->height();
    const QFont nameFont = Sized(font_, 14, true);
    // Metrics are made for the page, not the screen, because the same point size covers a
    // different number of pixels there.
    const QFontMetrics at14(nameFont, page);
    int maxX = INT_MIN, maxY = INT_MIN;
    for (const Modem* m : modems) {
        // The extent is in board units, with the label's width added as it is. It is measured at
        // 14 points, although the labels are later drawn at 12 or less.
        maxX = std::max(maxX, m->GetX() + at14.horizontalAdvance(FromCp1252(m->Name)));
        maxY = std::max(maxY, m->GetY());
    }
    // A network drawn left of or above the origin still gets a finite scale.
    maxX = std::max(maxX + 60, 1);
    maxY = std::max(maxY + 99, 1);
    // The 110 is 55 pixels on either side, and the 255 is GraphTopMargin plus 55 at the foot. A
    // page of 3410 by 2355 with an extent of 1000 by 1000 gives 3.3 and 2.1, so the scale is 2.1
    // and the bitmap set 2.
    double scale = GraphScale(double(width - 110) / maxX, double(height - 255) / maxY);
    scale = std::max(scale, 0.01); // a page smaller than its margins

    Frame(painter, 55, GraphTopMargin, width - 56, height - 56);
    const int heightAt12 = QFontMetrics(Sized(font_, 12, true), page).height();
    painter.setFont(Sized(font_, LabelPointSize(scale, at14.height(), heightAt12), true));
    const int set = BitmapSet(scale);
    // Bitmaps are drawn at their own size and only their positions are multiplied by the scale;
    // the chosen set is what makes the figures grow.
    const QImage modemBitmap = Bitmap(BitmapName("MODEEMI", set), true);
    const QImage masterBitmap = Bitmap(BitmapName("MASTER", set), true);
    const QImage mobileBitmap = Bitmap(BitmapName("MOBILE", set), false);
    for (const Modem* m : modems) {
        // The master is tested first, so it keeps its own picture even if it is marked as mobile.
        const QImage& bitmap = m == network_.Master            ? masterBitmap
                               : (MobileRoutes && m->IsMobile) ? mobileBitmap
                                                               : modemBitmap;
        const int x = int(m->GetX() * scale);
        painter.drawImage(x, int((m->GetY() + Modem::ImageOffset) * scale + GraphTopMargin),
                          bitmap);
        TextOut(painter, x, int(m->GetY() * scale + GraphTopMargin), FromCp1252(m->Name));
    }
    painter.setPen(QPen(Qt::black, 1));
    // A second pass, so that the arrows lie over the pictures and labels instead of being covered
    // by those drawn later.
    for (const Modem* m : modems) {
        const Modem* parent = MobileRoutes ? m->MobileParent : m->RouteParent;
        if (parent)
            DrawRouteArrow(painter, QPoint(parent->GetX(), parent->GetY()),
                           QPoint(m->GetX(), m->GetY()),
                           MobileRoutes ? Qt::DotLine : Qt::SolidLine, scale, GraphTopMargin);
    }
}

void BoardPrint::DrawGraphTitle(QPainter& painter) const
{
    const QPaintDevice* page = painter.device();
    const int room = page->width() - 110;
    const QString title = QStringLiteral("Project ") + FromCp1252(projectName_);
    int points = 24;
    QFont font = Sized(font_, points, false);
    // Tries 24, 22, 20 and so on down to MinTitlePoints. The second condition ends the loop there
    // even if the title is still too wide, and the eliding below then shortens it.
    while (QFontMetrics(font, page).horizontalAdvance(title) > room && points > MinTitlePoints) {
        points = std::max(points - 2, MinTitlePoints);
        font = Sized(font_, points, false);
    }
    painter.setFont(font);
    const QString shown = painter.fontMetrics().elidedText(title, Qt::ElideRight, std::max(room, 0));
    const int x = page->width() / 2 - painter.fontMetrics().horizontalAdvance(shown) / 2;
    TextOut(painter, std::max(x, 0), 205, shown);
}

// --------------------------------------------------------------- properties

PrintResult BoardPrint::PrintModemProperties(QPrinter& printer, const Modem& modem) const
{
    QPainter painter;
    if (!BeginPrintJob(printer, painter, QStringLiteral("Properties of modem"), false))
        return PrintResult::NotStarted;
    painter.setFont(Sized(font_, 12, font_.bold()));
    Column column;
    column.Width = printer.width();
    column.Height = printer.height();
    // Half an inch, as the resolution is in dots per inch.
    column.Left = printer.resolution() / 2;
    // This is the middle between Left and Width - 55, the area the two columns share. With Width
    // 2400 and Left 150 it is 1200 + 47 = 1247.
    column.Split = column.Width / 2 + (column.Left - 55) / 2;
    // Needs the 12-point font already set on the painter, since the row step is taken from it.
    column.RowHeight = painter.fontMetrics().height();
    column.FirstPageRight = QFontMetrics(Sized(font_, 14, font_.bold()), &printer).height() + 60;
    column.Y = 0;
    if (!PrintModem(painter, printer, modem, column)) {
        printer.abort();
        return PrintResult::Failed;
    }
    painter.end();
    return PrintResult::Printed;
}

PrintResult BoardPrint::PrintAllProperties(QPrinter& printer) const
{
    if (!network_.Modems)
        return PrintResult::NothingToPrint;
    QPainter painter;
    if (!BeginPrintJob(printer, painter, QStringLiteral("List of modem properties"), false))
        return PrintResult::NotStarted;
    Column column;
    column.Width = printer.width();
    column.Height = printer.height();
    column.Left = printer.resolution() / 2;
    column.Split = column.Width / 2 + (column.Left - 55) / 2;
    // The outer frame comes first because its white fill would cover the title and the columns.
    Frame(painter, column.Left, 55, column.Width - 56, column.Height - 56);

    painter.setFont(Sized(font_, 14, true));
    const QFontMetrics title = painter.fontMetrics();
    column.FirstPageRight = title.height() + 60;
    // A name too long for the frame is cut short rather than printed over it.
    const int room = column.Width - 56 - column.Left - 2;
    const QString text = title.elidedText(QStringLiteral("Project ") + FromCp1252(projectName_),
                                          Qt::ElideRight, std::max(room, 0));
    const int textWidth = title.horizontalAdvance(text);
    // Centred on the split but held inside the frame. The inner max keeps the upper bound from
    // falling below the lower one, which std::clamp does not allow.
    const int x = std::clamp(column.Split - textWidth / 2, column.Left + 1,
                             std::max(column.Left + 1, column.Width - 57 - textWidth));
    painter.setPen(QPen(Qt::black, 1));
    TextOut(painter, x, 60, text);
    const int titleHeight = title.height() + 5;
    // The frames begin where the title's line ends: with a title 60 high, the line runs from 60 to
    // 120 and the top is 65 + 55 = 120.
    DrawColumnFrames(painter, column, titleHeight + 55);

    // From here on the painter holds the rows' font, and RowHeight must be read after this change.
    painter.setFont(Sized(font_, 12, true));
    column.RowHeight = painter.fontMetrics().height();
    column.Y = titleHeight + 60;
    for (const Modem* m = network_.Modems; m; m = m->Next) {
        bool ok = PrintModem(painter, printer, *m, column);
        if (ok) {
            TextOut(painter, (column.Right ? column.Split : column.Left) + 1, column.Y,
                    QStringLiteral("    "));
            ok = NextRow(painter, printer, column);
        }
        if (!ok) {
            printer.abort();
            return PrintResult::Failed;
        }
    }
    painter.end();
    return PrintResult::Printed;
}

bool BoardPrint::PrintModem(QPainter& painter, QPrinter& printer, const Modem& modem,
                            Column& column) const
{
    // Calling an empty std::function would throw, so a missing row source counts as a modem
    // printed without rows.
    if (!Rows)
        return true;
    for (const PrintRow& row : Rows(modem)) {
        const QString text = QLatin1Char(' ') + FromCp1252(row.Label) + QLatin1Char(' ') +
                             FromCp1252(row.Value);
        const int left = column.Right ? column.Split + 1 : column.Left + 1;
        const int right = column.Right ? column.Width - 57 : column.Split - 2;
        // The corners of a QRect are inclusive, hence the - 1. The clip stops a long value from
        // running into the next column or the margin.
        const QRect clip(QPoint(left, column.Y + 1),
                         QPoint(right - 1, column.Y + column.RowHeight + 5 - 1));
        // Restoring after the row drops its clip; otherwise the next row would be cut to this
        // one's area.
        painter.save();
        painter.setClipRect(clip);
        TextOut(painter, clip.left(), column.Y + 1, text);
        painter.restore();
        // Also runs after the last row, so the cursor is left on a free row for whatever follows.
        if (!NextRow(painter, printer, column))
            return false;
    }
    return true;
}

// Moves below the row just printed; past the page's foot the right column
// follows the left one, and a new page follows the right one.
bool BoardPrint::NextRow(QPainter& painter, QPrinter& printer, Column& column) const
{
    // With RowHeight 50 and Height 3300 the step is 55 and the limit 3190: a row may still start
    // at 3190, but one at 3245 goes to the next column.
    column.Y += column.RowHeight + 5;
    if (column.Y <= column.Height - 110)
        return true;
    if (!column.Right) {
        column.Right = true;
        // On page 1 the right column starts below the title's height; later pages have no title
        // and start at 55.
        column.Y = column.Page == 1 ? column.FirstPageRight : 55;
        return true;
    }
    column.Y = 55;
    if (!printer.newPage())
        return false;
    // Reached only once the page exists. The frames are drawn before any row, as their fill would
    // cover it.
    ++column.Page;
    column.Right = false;
    DrawColumnFrames(painter, column, 55);
    return true;
}

void BoardPrint::DrawColumnFrames(QPainter& painter, const Column& column, int top) const
{
    Frame(painter, column.Left, top, column.Split, column.Height - 56);
    Frame(painter, column.Split, top, column.Width - 56, column.Height - 56);
}
