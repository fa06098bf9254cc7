/*
 * Lays out a centred column with the title in bold, the route under it and one button for each
 * onward route, whose click hands that route to Router::go.
 */
#include "core/router/placeholder_page.h"

#include "core/router/router.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& title, const QString& route, const QStringList& leadsTo,
                                 QWidget* parent)
    : QWidget(parent), title_(title), route_(route) {
    setObjectName(QStringLiteral("placeholder:") + route);
    setAccessibleName(title);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(12);

    auto* heading = new QLabel(title, this);
    // Plain text keeps QLabel from guessing at rich text, so a title containing markup characters
    // is shown as written.
    heading->setTextFormat(Qt::PlainText);
    heading->setAlignment(Qt::AlignCenter);
    QFont f = heading->font();
    f.setPixelSize(24);
    f.setWeight(QFont::Bold);
    heading->setFont(f);
    layout->addWidget(heading);

    auto* path = new QLabel(route, this);
    path->setTextFormat(Qt::PlainText);
    path->setAlignment(Qt::AlignCenter);
    layout->addWidget(path);

    for (const QString& target : leadsTo) {
        auto* button = new QPushButton(target, this);
        button->setAccessibleName(target);
        // The target is captured by value, since the loop's reference is gone by the time of a
        // click.
        connect(button, &QPushButton::clicked, this, [target] { Router::instance().go(target); });
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
}
