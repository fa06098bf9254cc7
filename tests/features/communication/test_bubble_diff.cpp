// The keyed diff of a conversation's bubbles: applied to the bubbles shown for
// one list of keys, its removals and insertions give exactly the next list,
// keeping every bubble whose key comes again in order.

#include "features/communication/chat/bubble_diff.h"
#include "support/test_registry.h"

#include <QtTest>

namespace {

// "1 2 L3 P4" : ids, outgoing texts (L) and messages without ids (P).
std::deque<BubbleKey> keys(const QString& text) {
    std::deque<BubbleKey> out;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        BubbleKey k;
        QString number = word;
        // A bare number leaves the kind at its default, which has to be id for the test below: "7"
        // gives id 7, "L7" gives local 7 once its letter is cut off.
        if (word.startsWith(QLatin1Char('L'))) k.kind = BubbleKey::local;
        if (word.startsWith(QLatin1Char('P'))) k.kind = BubbleKey::place;
        if (k.kind != BubbleKey::id) number = word.mid(1);
        k.value = number.toLongLong();
        out.push_back(k);
    }
    return out;
}

// Stands in for a bubble on the screen. The key alone can't tell a bubble that was kept from one
// removed and made again, so madeAt records where it came from.
struct Bubble {
    BubbleKey key;
    int madeAt;  // -1: made by the diff; else its index before
};

}  // namespace

class TestBubbleDiff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void turnsOneListIntoTheNext_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("made");
        QTest::addColumn<int>("removed");
        QTest::newRow("same") << "1 2 3" << "1 2 3" << 0 << 0;
        QTest::newRow("from nothing") << "" << "1 2" << 2 << 0;
        QTest::newRow("to nothing") << "1 2" << "" << 0 << 2;
        QTest::newRow("one more at the end") << "1 2 3" << "1 2 3 4" << 1 << 0;
        QTest::newRow("older made at the top") << "4 5 6" << "1 2 3 4 5 6" << 3 << 0;
        QTest::newRow("a reply above the unsent") << "1 2 L7" << "1 2 3 L7" << 1 << 0;
        QTest::newRow("the server's copy takes over") << "1 L7" << "1 L7" << 0 << 0;
        QTest::newRow("one gone in the middle") << "1 2 3 4" << "1 2 4" << 0 << 1;
        // Keeps 1, 4 and 6: the runs "2 3" and "5" go, which is three removed, and 9 and 8 are
        // made.
        QTest::newRow("runs gone and new between") << "1 2 3 4 5 6" << "1 9 4 8 6" << 2 << 3;
        // Keeping 1 and 2 would cost one removal and one insertion; the counts expect a single
        // bubble kept, so the diff is not held to the fewest changes.
        QTest::newRow("moved keeps what stays in order") << "1 2 3" << "3 1 2" << 2 << 2;
        QTest::newRow("all new") << "1 2" << "3 4" << 2 << 2;
        // The values are all 1, so a diff that ignored the kind would find nothing to do here.
        QTest::newRow("kinds apart") << "1 P1 L1" << "L1 P1 1" << 2 << 2;
        // An old bubble can serve only one place, so the second 1 has to be made.
        QTest::newRow("a key twice") << "1 2" << "1 1 2" << 1 << 0;
    }
    void turnsOneListIntoTheNext() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, made);
        QFETCH(int, removed);
        const std::deque<BubbleKey> old = keys(before), next = keys(after);
        BubbleDiff diff;
        diff.compute(old, next);
        QCOMPARE(diff.kept().size(), next.size());

        std::vector<Bubble> shown;
        for (size_t j = 0; j < old.size(); ++j) shown.push_back({old[j], int(j)});
        qsizetype previousFrom = qsizetype(old.size());
        int gone = 0;
        // Runs are given as indexes into the old list. Erasing from the back keeps the earlier
        // ones valid: for "1 2 3 4 5 6", the 5 at index 4 goes before the two at index 1.
        for (const auto& [from, n] : diff.removals()) {
            QVERIFY(n > 0);
            QVERIFY(from + n <= previousFrom);  // the last run first
            previousFrom = from;
            shown.erase(shown.begin() + from, shown.begin() + from + n);
            gone += int(n);
        }
        int newOnes = 0;
        // Going upwards, all places before i are already final, so i is the right spot: 1 4 6
        // becomes 1 9 4 6, then 1 9 4 8 6.
        for (size_t i = 0; i < next.size(); ++i)
            if (diff.kept()[i] < 0) {
                shown.insert(shown.begin() + qsizetype(i), Bubble{next[i], -1});
                ++newOnes;
            }
        // A failed check leaves the test here, before the loop below could index past the end of
        // shown.
        QCOMPARE(shown.size(), next.size());
        for (size_t i = 0; i < next.size(); ++i) {
            QVERIFY(shown[i].key == next[i]);
            // Holds for new bubbles too, so kept() must mark them with exactly -1.
            QCOMPARE(shown[i].madeAt, int(diff.kept()[i]));
            if (diff.kept()[i] >= 0) QVERIFY(old[size_t(diff.kept()[i])] == next[i]);
        }
        QCOMPARE(newOnes, made);
        QCOMPARE(gone, removed);
    }

    // Reused for the next list, nothing of the one before stays in it.
    void aSecondListStartsAfresh() {
        BubbleDiff diff;
        diff.compute(keys("1 2 3 4"), keys("1 4"));
        QCOMPARE(diff.removals().size(), size_t(1));
        diff.compute(keys("1 4"), keys("1 4 5"));
        QVERIFY(diff.removals().empty());
        QCOMPARE(diff.head(), size_t(2));
        QCOMPARE(diff.kept(), (std::vector<qsizetype>{0, 1, -1}));
    }

    // Only the delivery changed: the bubble is the same one.
    void deliveryIsNotIdentity() {
        std::deque<BubbleKey> old = keys("1 L2"), next = keys("1 L2");
        // The text form has no delivery, so it is set afterwards. If it counted as identity, the
        // second bubble would be removed and made again, giving {0, -1}.
        old[1].delivery = ChatOutbox::Delivery::sending;
        next[1].delivery = ChatOutbox::Delivery::failed;
        BubbleDiff diff;
        diff.compute(old, next);
        QCOMPARE(diff.kept(), (std::vector<qsizetype>{0, 1}));
        QVERIFY(diff.removals().empty());
    }
};

QUORVIN_TEST(TestBubbleDiff)
#include "test_bubble_diff.moc"
