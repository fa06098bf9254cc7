#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

// Text keys to values in the order they first came (the server's order).
// Setting a key that is already there replaces its value in its place.
template <class V>
class OrderedMap {
public:
    using Entry = std::pair<QString, V>;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<Entry> entries) {
        for (const Entry& e : entries) set(e.first, e.second);
    }

    void set(const QString& key, V value) {
        for (Entry& e : entries_)
            if (e.first == key) {
                e.second = std::move(value);
                return;
            }
        entries_.push_back({key, std::move(value)});
    }

    const QList<Entry>& entries() const { return entries_; }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }
    bool contains(const QString& key) const { return find(key) != nullptr; }
    // The value of `key`, or `def` when there is none.
    V value(const QString& key, V def = V{}) const {
        const V* v = find(key);
        return v ? *v : def;
    }
    QStringList keys() const {
        QStringList out;
        for (const Entry& e : entries_) out.push_back(e.first);
        return out;
    }

    auto begin() const { return entries_.cbegin(); }
    auto end() const { return entries_.cend(); }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.entries_ == b.entries_; }

private:
    const V* find(const QString& key) const {
        for (const Entry& e : entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    QList<Entry> entries_;
};
