#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QSize>
#include <QString>
#include <QWidget>

#include <memory>

class QTimer;

namespace rlottie {
class Animation;
}

// Plays a Lottie animation (JSON) with rlottie, forward in an endless loop,
// drawn at a fixed size. The file is read once, when the view is made; a file
// that is missing, is not an animation rlottie can play, or has no frames
// leaves the view unloaded (isLoaded() false), and it draws nothing.
//
// Frames are rendered on the UI thread when shown, at the animation's own
// frame rate, and only while the view is visible.
class LottieView : public QWidget {
    Q_OBJECT
public:
    LottieView(const QString& path, const QSize& size, QWidget* parent = nullptr);
    ~LottieView() override;

    bool isLoaded() const { return animation_ != nullptr; }
    double frameRate() const;
    int frameCount() const;
    // Frames painted so far (a frame painted twice counts twice).
    int framesDrawn() const { return framesDrawn_; }
    // The frame shown now.
    int currentFrame() const { return frame_; }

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
    void tick();

    QSize size_;
    std::unique_ptr<rlottie::Animation> animation_;
    QTimer* timer_ = nullptr;
    QElapsedTimer clock_;
    qint64 elapsedBeforeMs_ = 0;  // play time before the last hide
    int frame_ = 0;
    int rendered_ = -1;  // the frame held in image_
    QImage image_;
    int framesDrawn_ = 0;
};
