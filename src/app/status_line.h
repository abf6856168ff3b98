#pragma once

#include <QLabel>

namespace halvorin {

// The status bar's text: wrapped onto as many lines as the bar's width needs, never
// cut off and never widening the window. QStatusBar makes itself as tall as its widgets'
// smallest size, which for a plain wrapped label is one word a line.
class StatusLine : public QLabel {
    Q_OBJECT

  public:
    explicit StatusLine(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    // The height is asked of the width the bar gave, not of a width a layout tries out.
    bool hasHeightForWidth() const override { return false; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace halvorin
