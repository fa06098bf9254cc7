#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

// A screen that is not built yet: its name, its route and, for walking the
// client by hand, a button for each route it leads on to. Each such screen is
// a small class of its own in its feature, replaced when the screen is built.
class PlaceholderPage : public QWidget {
public:
    PlaceholderPage(const QString& title, const QString& route, const QStringList& leadsTo = {},
                    QWidget* parent = nullptr);

    QString title() const { return title_; }
    QString route() const { return route_; }

private:
    QString title_;
    QString route_;
};
