#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

// Changes the user started, by what they are about (a resource's purchase,
// a plan's checkout, an invoice's payment): while one runs, no second one for
// the same thing starts, however often the screen that started it is closed
// and opened again. Process-wide, so that state outlives every screen. It
// also tells which lists a change ended on after its screen had gone, so the
// screens showing them load them again (see core/ui/changes.h).
class PendingRequests : public QObject {
    Q_OBJECT
public:
    static PendingRequests& instance();
    static std::shared_ptr<PendingRequests> createDefault();

    bool isPending(const QString& key) const { return keys_.contains(key); }
    // False, and nothing changes, when a request for `key` already runs.
    bool begin(const QString& key);
    // Tells `ended` once the request for `key` has its answer.
    void end(const QString& key);

    // Tells `listChanged`: what a screen shows of `list` may be out of date.
    void touch(const QString& list) { Q_EMIT listChanged(list); }

Q_SIGNALS:
    void ended(const QString& key);
    void listChanged(const QString& list);

private:
    QSet<QString> keys_;
};
