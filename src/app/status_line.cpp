#include "status_line.h"

#include <QResizeEvent>
#include <algorithm>

namespace halvorin {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    // The bar gives the width; the text's length must not ask for more.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize StatusLine::minimumSizeHint() const {
    return {0, heightForWidth(std::max(width(), 1))};
}

QSize StatusLine::sizeHint() const {
    return minimumSizeHint();
}

// The lines the text takes depend on the width the bar gave: asks it again after a change.
void StatusLine::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) updateGeometry();
}

} // namespace halvorin
