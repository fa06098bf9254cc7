#pragma once

// Layout helpers shared by the kit's files; not part of its interface.

#include "core/theme/theme_data.h"
#include "core/ui/painters.h"

#include <QMargins>
#include <QWidget>


class QScrollArea;

namespace authkit::detail {

// Keeps one child centred at most `maxWidth` wide (as wide as it may be up to
// that), its height following the child's height for that width.
class MaxWidthCenter : public QWidget {
public:
    MaxWidthCenter(QWidget* child, int maxWidth, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    int childHeight(int width) const;
    QWidget* child_;
    int maxWidth_;
};

// A transparent, frameless vertical scroll view around `content`, padded by
// `padding`, the content at most `maxWidth` wide (0: any) and centred, and
// vertically centred when `centre` and there is room.
QScrollArea* scrollView(QWidget* content, const QMargins& padding, int maxWidth, bool centre);

// The page's floating extras (language chip, terms line) keep clear of what
// scrolls: the page tells each of its scroll views how much of its top and
// bottom they cover, and the view scrolls its content in the rest.
void keepScrollViewsClear(QWidget* page, const QRect& top, const QRect& bottom);

// A typing field's font and colours: its text in `style`, no box of its own
// (the field paints it), the selection a light tint of the brand blue.
void styleTypedText(QWidget* field, const TextStyle& style);

}  // namespace authkit::detail
