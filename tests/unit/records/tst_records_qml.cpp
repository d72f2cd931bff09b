// Records as QML sees them: properties of the gadgets, nested gadgets, and list model roles.

#include "record_test_support.h"

#include "data/remote/model/gadget_list_model.h"
#include "data/remote/model/videos/play_status.h"
#include "data/remote/model/videos/post.h"
#include "data/remote/model/videos/post_details.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

using namespace records_test;

// Feeds records parsed from JSON to a QML engine and checks what a QML expression or a list model
// delegate reads back. The property test puts three records in the root context and evaluates one
// expression per table row through a small generated component. The role test builds its own
// engine and lets an Instantiator walk the model, so roles are read the way a view reads them.
class TstRecordsQml : public QObject
{
    Q_OBJECT

private:
    QVariant evaluate(const QByteArray &expression, const QVariantMap &context)
    {
        QQmlEngine engine;
        for (auto it = context.begin(); it != context.end(); ++it)
            engine.rootContext()->setContextProperty(it.key(), it.value());
        QQmlComponent component(&engine);
        // The expression becomes the binding of a var property, so any kind of result fits. An
        // expression that does not parse yields no object, and the caller gets an invalid QVariant
        // after the errors are logged.
        component.setData("import QtQml\nQtObject { property var result: " + expression + " }", QUrl());
        std::unique_ptr<QObject> obj(component.create());
        if (!obj) {
            qWarning() << component.errors();
            return {};
        }
        return obj->property("result");
    }

    QObject *keepAlive = nullptr;

private slots:
    void gadgetProperties_data()
    {
        QTest::addColumn<QByteArray>("expression");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("card text") << QByteArray("post.faTitle") << QVariant(u"الف"_qs);
        QTest::newRow("card derived") << QByteArray("post.releaseYear") << QVariant(u"2001"_qs);
        QTest::newRow("card number") << QByteArray("post.id") << QVariant(7.0);
        QTest::newRow("nested card") << QByteArray("status.post.faTitle") << QVariant(u"ب"_qs);
        // The JSON holds the percentage as the text "42.5"; QML must see a number.
        QTest::newRow("nested real") << QByteArray("status.watchPercentage") << QVariant(42.5);
        // 5400 in the JSON becomes 90 minutes, 5400 / 60, with the unit in the text.
        QTest::newRow("details derived") << QByteArray("details.getTime") << QVariant(u"90 دقیقه"_qs);
        QTest::newRow("details flag") << QByteArray("details.isSeries") << QVariant(true);
    }

    void gadgetProperties()
    {
        QFETCH(QByteArray, expression);
        QFETCH(QVariant, expected);
        const QVariantMap context{
            {u"post"_qs, QVariant::fromValue(Post::fromJson(object(R"({"id": 7, "fa_title": "الف", "years": [2001]})")))},
            {u"status"_qs, QVariant::fromValue(PlayStatus::fromJson(object(R"({"fa_title": "ب", "watch_percentage": "42.5"})")))},
            {u"details"_qs, QVariant::fromValue(PostDetails::fromJson(object(R"({"time": 5400, "type": "series"})")))},
        };
        const QVariant got = evaluate(expression, context);
        // Both sides are compared as text because a JavaScript number may come back as int or
        // double: 7 and 7.0 both give "7". An undefined property gives empty text, which matches
        // no row.
        QCOMPARE(got.toString(), expected.toString());
    }

    void listModelRoles()
    {
        QQmlEngine engine;
        GadgetListModel<Post> model(json::objectListValue<Post>(parse(R"([{"fa_title": "الف"}, {"fa_title": "ب", "imdb_rate": 6.5}])")));
        engine.rootContext()->setContextProperty(u"cards"_qs, &model);
        QQmlComponent component(&engine);
        component.setData(R"(import QtQml
            import QtQml.Models
            QtObject {
                property string joined: ""
                property Instantiator inst: Instantiator {
                    model: cards
                    delegate: QtObject { property string line: faTitle + ":" + imdbRate + ":" + record.releaseYear }
                    onObjectAdded: (i, o) => joined += (joined ? "|" : "") + o.line
                }
            })", QUrl());
        std::unique_ptr<QObject> obj(component.create());
        QVERIFY2(obj, qPrintable(component.errorString()));
        // The first card has no imdb_rate, which reads as empty text, and neither has years, so
        // releaseYear, reached through the whole-record role, reads "0".
        QCOMPARE(obj->property("joined").toString(), u"الف::0|ب:6.5:0"_qs);
    }
};

QTEST_GUILESS_MAIN(TstRecordsQml)
#include "tst_records_qml.moc"
