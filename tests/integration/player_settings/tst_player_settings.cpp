// The player's settings over a real preference file: what loading reads (clamped) and leaves
// stored, which values each change writes, reset while playing fast, and the next opening.

#include "data/local/preference_store.h"
#include "data/local/shared_preference_helper.h"
#include "platform/secure_store.h"
#include "player_settings/player_settings.h"
#include "repository/app_repository.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// The order counts: storedKeys() reports keys in this order with videoSpeed last, and writeRules
// compares whole lists.
const QStringList subtitleKeys{u"subtitleTextColor"_qs, u"subtitleBgColor"_qs, u"subtitleFont"_qs,
                               u"subtitleSize"_qs, u"subtitleMargin"_qs};

// One preference file with the repository over it.
struct Prefs
{
    // Comes first because the helper and, through it, the repository point into this object; the
    // members must be built in this order.
    PreferenceStore store;
    KeychainSecureStore secure{u"velmora-test-player-settings"_qs};
    SharedPreferenceHelper helper{&store, &secure};
    AppRepository repo{nullptr, &helper};
    explicit Prefs(const QString &path) : store(path) {}

    // Asks the store which keys exist, not what they hold, so a default that was written back
    // shows up as well.
    QStringList storedKeys() const
    {
        QStringList keys;
        for (const QString &k : subtitleKeys + QStringList{u"videoSpeed"_qs}) {
            if (store.contains(k))
                keys.append(k);
        }
        return keys;
    }
};

using Action = std::function<void(PlayerSettings &)>;

} // namespace

// Lets QTest carry the action in a data column. It must stand outside the anonymous namespace
// because it specialises a Qt template.
Q_DECLARE_METATYPE(Action)

class TestPlayerSettings : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_files = 0;

    // Gives every call a new file (p1.json, p2.json and so on), so each starts with nothing
    // stored. The heap keeps the object at a fixed address, which its inner pointers rely on.
    std::unique_ptr<Prefs> freshPrefs() { return std::make_unique<Prefs>(m_dir.filePath(u"p%1.json"_qs.arg(++m_files))); }

private Q_SLOTS:
    // Values written by hand or by another page are clamped when the player reads them; loading
    // writes nothing back.
    void loadClampsAndKeepsTheStoredValues()
    {
        // Every value is out of range: size 200 reads as 72, margin 1 as 4 and speed index 9 as 4,
        // the rate 2.0. Font 5 reads as iransans and not as the default vazir, so a bad index
        // moves to the nearest valid one instead of being reset.
        auto p = freshPrefs();
        p->store.setInt(u"subtitleSize"_qs, 200);
        p->store.setInt(u"subtitleMargin"_qs, 1);
        p->store.setInt(u"subtitleTextColor"_qs, 7);
        p->store.setInt(u"subtitleFont"_qs, 5);
        p->store.setInt(u"videoSpeed"_qs, 9);
        PlayerSettings s(&p->repo);
        QSignalSpy rates(&s, &PlayerSettings::rateChanged);
        s.load();
        QCOMPARE(s.size(), 72);
        QCOMPARE(s.margin(), 4);
        QCOMPARE(s.fontPixelSize(), 72 * 1.4);
        QCOMPARE(s.textColor(), QColor(Qt::white));
        QCOMPARE(s.fontFamily(), u"iransans"_qs);
        QCOMPARE(s.speedIndex(), 4);
        // Loading announces the rate exactly once, already clamped, so a listener never sees the
        // raw index.
        QCOMPARE(rates.size(), 1);
        QCOMPARE(rates.first().first().toDouble(), 2.0);

        QCOMPARE(p->store.getInt(u"subtitleSize"_qs), std::optional<qint64>(200));
        QCOMPARE(p->store.getInt(u"subtitleMargin"_qs), std::optional<qint64>(1));
        QCOMPARE(p->store.getInt(u"videoSpeed"_qs), std::optional<qint64>(9));
        // A key that was absent must stay absent: loading may use a default but not store it.
        QVERIFY(!p->store.contains(u"subtitleBgColor"_qs));

        // Nothing stored: the defaults.
        auto empty = freshPrefs();
        PlayerSettings d(&empty->repo);
        d.load();
        QCOMPARE(d.style(), SubtitleStyle{});
        QCOMPARE(d.rate(), 1.0);
        QVERIFY(empty->storedKeys().isEmpty());
    }

    // Changing any part of the style stores all five subtitle values and the speed, while a speed
    // change stores the speed alone. A rate such as 1.1, which has no index in the list, is played
    // but leaves nothing to store.
    void writeRules_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<double>("rate");
        const QStringList all = subtitleKeys + QStringList{u"videoSpeed"_qs};
        QTest::newRow("text colour chip writes all six")
            << Action([](PlayerSettings &s) { s.setTextColorIndex(1); }) << all << 1.0;
        QTest::newRow("size slider writes all six")
            << Action([](PlayerSettings &s) { s.setSize(33.6); }) << all << 1.0;
        QTest::newRow("speed chip writes the speed alone")
            << Action([](PlayerSettings &s) { s.setSpeedIndex(3); }) << QStringList{u"videoSpeed"_qs} << 1.5;
        QTest::newRow("menu rate of the list is stored")
            << Action([](PlayerSettings &s) { s.setRate(0.75); }) << QStringList{u"videoSpeed"_qs} << 0.75;
        QTest::newRow("menu rate outside the list is not stored")
            << Action([](PlayerSettings &s) { s.setRate(1.1); }) << QStringList{} << 1.1;
        QTest::newRow("reset writes all six") << Action([](PlayerSettings &s) { s.reset(); }) << all << 1.0;
    }

    void writeRules()
    {
        QFETCH(Action, action);
        auto p = freshPrefs();
        PlayerSettings s(&p->repo);
        // Loading writes nothing, so the keys found after the action come from the action alone.
        s.load();
        action(s);
        QTEST(p->storedKeys(), "written");
        QTEST(s.rate(), "rate");
    }

    // A changed value is shown at once and stored with the others as whole numbers in range.
    void changesAreStoredAsShown()
    {
        auto p = freshPrefs();
        PlayerSettings s(&p->repo);
        s.load();
        // Set first on purpose: the style changes below store the speed as well, and the last
        // check shows that they keep index 0 and do not put back the default 1.
        s.setSpeedIndex(0);
        s.setBgColorIndex(1);
        QCOMPARE(s.backgroundColor(), QColor(0, 0, 0, 128));
        // 33.6 becomes 34, so the size is rounded and not cut to 33; the margin of 1000 stops at
        // its upper limit of 150.
        s.setSize(33.6);
        s.setMargin(1000);
        QCOMPARE(s.size(), 34);
        QCOMPARE(s.margin(), 150);
        const SubDefaults stored = readSubDefaults(p->repo);
        QCOMPARE(*stored.style, s.style());
        QCOMPARE(stored.speedIndex, 0);
    }

    void resetWhilePlayingFast()
    {
        auto p = freshPrefs();
        PlayerSettings s(&p->repo);
        s.load();
        s.setSpeedIndex(4);
        s.setFontIndex(2);
        s.setTextColorIndex(2);
        // Created after the speed was raised, so that only the signal sent by reset() is counted.
        QSignalSpy rates(&s, &PlayerSettings::rateChanged);
        s.reset();
        QCOMPARE(rates.size(), 1);
        QCOMPARE(rates.first().first().toDouble(), 1.0);
        QCOMPARE(s.fontFamily(), u"vazir"_qs);
        QCOMPARE(s.textColor(), QColor(Qt::white));
        QCOMPARE(s.backgroundColor(), QColor(Qt::transparent));
        // The defaults are stored as indexes or numbers: speed 1 is the rate 1.0, font 1 is vazir
        // and background 2 is transparent.
        QCOMPARE(p->repo.getVideoSpeed(), 1);
        QCOMPARE(p->repo.getSubFont(), 1);
        QCOMPARE(p->repo.getSubBgColor(), 2);
        QCOMPARE(p->repo.getSubSize(), 30);
        QCOMPARE(p->repo.getSubMargin(), 69);
    }

    // The speed chosen in one player is the speed of the next, and of the one after.
    void speedCarriesOverOpenings()
    {
        const QString path = m_dir.filePath(u"carry.json"_qs);
        {
            Prefs p(path);
            PlayerSettings s(&p.repo);
            s.load();
            s.setSpeedIndex(3);
        }
        for (int opening = 0; opening < 2; ++opening) {
            Prefs p(path);
            PlayerSettings s(&p.repo);
            s.load();
            QCOMPARE(s.rate(), 1.5);
        }
    }
};

QTEST_GUILESS_MAIN(TestPlayerSettings)
#include "tst_player_settings.moc"
