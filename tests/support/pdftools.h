#pragma once
// Reads printouts back through poppler's command-line tools (Debian package
// poppler-utils), so print tests check what lands on the paper: the
// document's title and pages, the text of each page, the embedded images and
// the rendered pixels. Each function fails the test when its tool is missing.
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>

// pdfinfo's "Key: value" lines (Title, Pages, "Page size", ...).
QMap<QString, QString> PdfInfo(const QString& pdf);
// pdftotext of the pages first..last (0: to the end), with -layout when
// layout is set, so that columns stay side by side.
QString PdfText(const QString& pdf, int first = 1, int last = 0, bool layout = true);

struct PdfImage {
    int Page = 0;
    bool Mask = false; // the see-through mask (soft or one-bit) of an image
    int Width = 0;
    int Height = 0;
};
// pdfimages -list: every image and mask in page order.
QList<PdfImage> PdfImages(const QString& pdf);

// One page rendered by pdftoppm at dpi, in grey without anti-aliasing (a
// one-pixel line stays black); a null image on failure.
QImage RenderPage(const QString& pdf, int page, int dpi);
