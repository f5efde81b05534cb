#pragma once
// A dialog's status line: the long hint (status tip) of the control under
// the mouse, else of the control that has the focus, as a main window's
// status bar shows the hints of its own controls. A dialog is a window of
// its own, so the hints of its controls reach no status bar.
#include <QLabel>
#include <QString>

#include <memory>

class HintLine : public QLabel
{
    Q_OBJECT

public:
    // Shows the hints of parent's window, the one it is placed in.
    explicit HintLine(QWidget* parent = nullptr);
    ~HintLine() override;

    // Wide enough for every status tip of the window's controls, so that
    // the window keeps its size and no hint is cut whichever is shown.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void Refresh();
    QString FocusHint() const;

    QWidget* watched_ = nullptr;
    QString hovered_; // the tip of the control under the mouse, if any
    std::unique_ptr<QLabel> probe_; // measures the other tips as this line would
};
