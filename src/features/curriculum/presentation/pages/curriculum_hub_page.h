#pragma once

#include "features/dashboard/presentation/widgets/dashboard_widgets.h"

#include <QString>

#include <memory>
#include <optional>

// The curriculum hub at "/curriculum", the curriculum authority's home: the
// supported curricula, the standards of a chosen curriculum, grade and
// subject, the AI curriculum translator and a card per curriculum. Its grids
// follow the width the page itself is given. Loads of the same data that
// overlap keep the newer answer.
class CurriculumHubPage : public DashScaffold {
    Q_OBJECT
public:
    explicit CurriculumHubPage(QWidget* parent = nullptr);
    ~CurriculumHubPage() override;

    // The flag of one of the 14 known upper-case country codes, else "🌐".
    static QString flagFor(const std::optional<QString>& country);

private:
    struct State;
    struct Widgets;

    void load();
    void loadDetail(const QString& code);
    void loadStandards();
    void translate();
    void toggleTarget(const QString& code);
    void apply();
    void applySelectors();
    void applyStandards();
    void applyTranslator();

    std::unique_ptr<State> s_;
    std::unique_ptr<Widgets> w_;
};
