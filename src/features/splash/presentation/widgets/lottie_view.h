#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <vector>

class QTimer;
struct Lottie_Animation_S;

// Plays a Lottie animation (JSON) with rlottie, forward in an endless loop,
// drawn at a fixed size. The file is read once, when the view is made; a file
// that is missing, is not an animation rlottie can play, or has no frames
// leaves the view unloaded (isLoaded() false), and it draws nothing.
//
// Each frame is rendered once, on the UI thread, the first time it is shown,
// and kept; the view wakes once per frame of the animation, at its own frame
// rate, and only while it is visible. rlottie rasterises on threads of its own
// that live as long as the library is loaded, so the library is loaded only
// while a view still has frames to render: once every frame is kept, or when
// the last view goes, it is unloaded and its threads end.
class LottieView : public QWidget {
    Q_OBJECT
public:
    LottieView(const QString& path, const QSize& size, QWidget* parent = nullptr);
    ~LottieView() override;

    bool isLoaded() const { return frameCount_ > 0; }
    double frameRate() const { return frameRate_; }
    int frameCount() const { return frameCount_; }
    // Frames painted so far (a frame painted twice counts twice).
    int framesDrawn() const { return framesDrawn_; }
    // Frames rendered by rlottie so far (each kept frame once).
    int framesRendered() const { return framesRendered_; }
    // The frame shown now.
    int currentFrame() const { return frame_; }
    // Whether this view still holds rlottie's model of the animation.
    bool holdsRenderer() const { return animation_ != nullptr; }
    // Whether rlottie (and so its render threads) is loaded in this process.
    static bool rendererLoaded();

    QSize sizeHint() const override { return size_; }
    QSize minimumSizeHint() const override { return size_; }

Q_SIGNALS:
    // After each paint that drew a frame.
    void frameDrawn(int frame);

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    bool openRenderer();
    void closeRenderer();
    void tick();
    void scheduleNext();
    qint64 playedMs() const;

    QSize size_;
    QByteArray data_;  // the file, to render again at another pixel ratio
    QString key_;
    Lottie_Animation_S* animation_ = nullptr;
    double frameRate_ = 0;
    int frameCount_ = 0;
    QTimer* timer_ = nullptr;
    QElapsedTimer clock_;
    qint64 elapsedBeforeMs_ = 0;  // play time before the last hide
    qint64 shownIndex_ = -1;      // frames since play began, of the one shown
    int frame_ = 0;
    std::vector<QImage> frames_;  // rendered at frameSize_; null until shown once
    QSize frameSize_;
    int kept_ = 0;
    int framesDrawn_ = 0;
    int framesRendered_ = 0;
};
