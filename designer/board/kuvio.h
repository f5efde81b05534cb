#pragma once
// One modem on the drawing board: its image and, above it, its name label,
// both children of the board. The figure is a view of its Modem, which holds
// everything known about the modem; position changes go through the figure
// so that the model and the controls move together.
#include <QLabel>
#include <QPixmap>

class Modem;
class QListView;
class RouteTableModel;

class TKuvio : public QLabel
{
    Q_OBJECT

public:
    // Makes the name label at the model's position (caption: the model's
    // name) and the image 19 pixels lower with the MODEEMI bitmap, both shown,
    // as children of board. The model stays the caller's.
    TKuvio(Modem* model, QWidget* board);
    // Frees the name label with the image.
    ~TKuvio() override;

    Modem* Model() const { return model_; }
    QLabel* NameLabel() const { return nameLabel_; }

    QByteArray GetName() const;
    void SetName(const QByteArray& name);

    // Load the PMASTER, MOBILE or MODEEMI bitmap. ShowAsMobile marks the
    // model mobile, ShowAsModem unmarks it, ShowAsMaster leaves the mark.
    void ShowAsMaster();
    void ShowAsMobile();
    void ShowAsModem();
    // Shows or hides image and label together.
    void SetShown(bool shown);
    // Brings the image and then the name label to the front of the board.
    void BringFigureToFront();

    // Position of the name label; the image follows 19 pixels lower.
    int GetX() const;
    int GetY() const;
    void SetX(int x);
    void SetY(int y);
    // (x, y) lies 15 pixels right of the left edge, 6 below the image top.
    void MoveTo(int x, int y);
    // Places label and image where the model says (after the model changed).
    void SyncToModel();

    // The virtual route table under the image, as the model holds it: made,
    // refilled, shown or hidden, or dropped when the model has none.
    void SyncRouteList();
    // Shows a hidden table or hides a shown one, as wide as the text
    // "00001111 <-> 5555 566" in the board's font needs.
    void ToggleRouteList();
    bool RouteListVisible() const;
    bool HasRouteList() const;
    QListView* RouteList() const { return routeList_; }
    // Frees the table now; the figure is about to lose its model.
    void DropRouteList();
    // Set: the name label is opaque on red; cleared: transparent.
    void SetHighlight(bool flag);

    // The bitmaps by resource name ("MODEEMI", "PMASTER", "MOBILE"), with the
    // colour of pixel (1, 1) made transparent.
    static QPixmap FigureBitmap(const char* name);

signals:
    // Mouse events in the image's own coordinates (0..29, 0..49).
    void MouseDown(TKuvio* figure, Qt::MouseButton button, QPoint pos);
    void MouseMove(TKuvio* figure, QPoint pos);
    void MouseUp(TKuvio* figure, Qt::MouseButton button, QPoint pos);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;

private:
    void SetBitmap(const char* name);
    void ToggleWidth();

    Modem* model_;
    QLabel* nameLabel_;
    QListView* routeList_ = nullptr;
    RouteTableModel* routeModel_ = nullptr;
};

// Makes the designer's bitmaps and cursors available; safe to call often.
void InitDesignerResources();
