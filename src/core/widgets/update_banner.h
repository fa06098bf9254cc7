#pragma once

#include <QString>
#include <QWidget>

struct UpdateInfo;

// The shell's update banner, above the page content. It follows
// UpdateService::available(): while nothing is offered it takes no space;
// while an update is offered it shows the update card, inset 16 px left and
// right and 12 px above.
//
// The card offers the update ("Later" unless mandatory, then "Update") and,
// after "Update", shows the download's progress with "Cancel" until the
// installer runs and the client exits; a failure brings the offer back with
// the snack bar "Update failed to start. Please try again.", Cancel brings it
// back without one.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBanner(QWidget* parent = nullptr);
    ~UpdateBanner() override;

    // The card shown now, or null while nothing is offered.
    QWidget* card() const;
    // What the card shows (tests and the gallery): whether it is downloading,
    // the last progress reported (0 to 1) and its subtitle.
    bool downloading() const;
    double progress() const;
    QString subtitle() const;

private:
    void rebuild();
    class Card;
    Card* card_ = nullptr;
};

// "Downloading update… " and the progress as a whole percentage (halves away from zero).
QString downloadingText(double progress);
