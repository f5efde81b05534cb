#include "host/scrollingform.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace
{
// Asks for the whole form, which a plain scroll area caps at a few dozen
// lines of text.
class FormScrollArea : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize whole;
    QSize sizeHint() const override { return whole.isValid() ? whole : QScrollArea::sizeHint(); }
};
} // namespace

QWidget* ScrollingFormHost(QWidget* window)
{
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* area = new FormScrollArea(window);
    area->setObjectName(QStringLiteral("formScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* form = new QWidget;
    area->setWidget(form);
    layout->addWidget(area);
    return form;
}

void SizeToForm(QWidget* window, QWidget* form)
{
    window->setObjectName(form->objectName());
    form->setObjectName(QStringLiteral("form"));
    window->setWindowTitle(form->windowTitle());
    const QSize whole = form->size().expandedTo(form->minimumSizeHint());
    auto* area = static_cast<FormScrollArea*>(form->parentWidget()->parentWidget());
    area->whole = whole;
    area->updateGeometry();
    const int line = window->fontMetrics().height();
    window->setMinimumSize(QSize(8 * line, 4 * line).boundedTo(whole));
    window->setMaximumSize(whole);
    window->resize(whole);
}
