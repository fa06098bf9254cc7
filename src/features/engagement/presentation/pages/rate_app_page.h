#pragma once

#include <QList>
#include <QWidget>

class QPlainTextEdit;

namespace ui {
class Tappable;
}

// The rating screen at "/rate": five stars (0 chosen each time it opens; a
// tap on star k chooses k) and a feedback field; "Submit Feedback" only
// thanks the user: nothing is read, cleared or sent.
class RateAppPage : public QWidget {
    Q_OBJECT
public:
    explicit RateAppPage(QWidget* parent = nullptr);

    int rating() const { return rating_; }

private:
    class Star;
    void setRating(int rating);

    int rating_ = 0;
    QList<Star*> stars_;
    QPlainTextEdit* feedback_;
};
