#pragma once

// The advanced search panel: the screen's filters mapped into its fields when it opens, each
// drop-down's choices and shown label, the free-text and switch fields, and the filters that its
// submit button builds. A choice applies to the panel only until it is submitted.

#include "navigation/search_launch_args.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>

class SearchAdvancedPanel : public QObject
{
    Q_OBJECT
    // Per drop-down ("genre", "ageRate", "type", "imdb", "language", "country", "orderBy",
    // "yearFrom", "yearTo"): its choices, each {label, value}, in menu order.
    Q_PROPERTY(QVariantMap items READ items CONSTANT)
    // Per drop-down: the label of the current choice; a value no longer in the list shows the
    // first choice's label ("همه", "همه امتیاز ها", "جدیدترین ها").
    Q_PROPERTY(QVariantMap labels READ labels NOTIFY changed)
    // Per drop-down: the current value.
    Q_PROPERTY(QVariantMap values READ values NOTIFY changed)
    // The field titles, by the same names plus "director", "actor", "dubbed" and "heading".
    Q_PROPERTY(QVariantMap titles READ titles CONSTANT)
    Q_PROPERTY(QString actor READ actor WRITE setActor NOTIFY changed)
    Q_PROPERTY(QString director READ director WRITE setDirector NOTIFY changed)
    Q_PROPERTY(bool dubbed READ dubbed NOTIFY changed)

public:
    // The fields of these filters; the lists are those of TempDb as the panel opens, and the
    // years run from `currentYear` down to 1950.
    SearchAdvancedPanel(const SearchFilters &filters, int currentYear, QObject *parent = nullptr);

    QVariantMap items() const { return m_items; }
    QVariantMap labels() const;
    QVariantMap values() const { return m_values; }
    static QVariantMap titles();
    QString actor() const { return m_actor; }
    QString director() const { return m_director; }
    bool dubbed() const { return m_dubbed; }
    void setActor(const QString &text);
    void setDirector(const QString &text);

    // A drop-down's choice (a value of its items).
    Q_INVOKABLE void choose(const QString &field, const QVariant &value);
    // The whole box of "فقط دوبله" toggles it.
    Q_INVOKABLE void toggleDubbed();

    // What the submit button builds: the chosen values; the age rating's name (or "" for "همه"
    // or a rating no longer listed); actor and director trimmed; network 0.
    SearchFilters submitted() const;

Q_SIGNALS:
    void changed();

private:
    QVariantMap m_items;
    QVariantMap m_values;
    QString m_actor;
    QString m_director;
    bool m_dubbed = false;
};
