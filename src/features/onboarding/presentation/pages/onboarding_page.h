#pragma once

#include "core/session/session_cubit.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class AuthGradientButton;
class AuthSecondaryButton;
class QGraphicsOpacityEffect;

namespace onboarding {
class StepProgressBar;
class VpnBlockBanner;
}  // namespace onboarding

// The first-run walk at "/onboarding": welcome, country, curriculum and role,
// then by role the class taught, the own class, or the school type and
// sections, and finally preferences. It checks the region for a VPN or proxy
// meanwhile, and "Get Started" hands the answers (OnboardingData) to
// "/sign-up".
class OnboardingPage : public QWidget {
    Q_OBJECT
public:
    enum class Step { welcome, country, curriculum, role, classrooms, studentGrade, schoolType, schoolSections, preferences };
    // The column's width at most, at every window width.
    static constexpr int maxColumnWidth = 560;
    static constexpr int slideMs = 320;

    OnboardingPage();
    ~OnboardingPage() override;

    // The steps for the role chosen now, and the position of the one shown.
    std::vector<Step> steps() const;
    int index() const { return st_.index; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class Pager;
    struct StepView;
    struct State {
        int index = 0;
        std::optional<QString> country;
        std::optional<QString> curriculum;
        UserRole role = UserRole::teacher;
        std::optional<QString> grade;
        std::optional<QString> schoolType;
        QStringList sections;  // in the order ticked
        bool notifications = true;
        bool geoDone = false;
        bool blocked = false;
        bool autoDetected = false;
    };

    void detectGeo();
    QWidget* buildStep(Step step);
    bool isValid(Step step) const;
    void next();
    void back();
    void keepFocusAfterStepChange(QWidget* from);
    void apply();
    void placeButtons();

    void chooseCountry(const QString& label);
    void toggleSection(const QString& label);

    State st_;
    int geoGeneration_ = 0;
    std::map<Step, std::unique_ptr<StepView>> views_;

    QWidget* frame_ = nullptr;
    QWidget* column_ = nullptr;
    onboarding::StepProgressBar* progress_ = nullptr;
    onboarding::VpnBlockBanner* banner_ = nullptr;
    Pager* pager_ = nullptr;
    QWidget* buttonSlot_ = nullptr;
    AuthSecondaryButton* backButton_ = nullptr;
    QWidget* forwardBox_ = nullptr;
    QGraphicsOpacityEffect* forwardFade_ = nullptr;
    AuthGradientButton* forward_ = nullptr;
};
