#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

// Requests that spend money, by what they are about (a resource's purchase,
// a plan's checkout): while one runs, no second one for the same thing
// starts, however often the sheet that started it is closed and opened
// again. Process-wide, so that state outlives every screen.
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

Q_SIGNALS:
    void ended(const QString& key);

private:
    QSet<QString> keys_;
};
