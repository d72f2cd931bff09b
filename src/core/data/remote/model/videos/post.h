#pragma once

// The title card that every catalogue list carries, and the argument of the title page.
//
// A card keeps its JSON object, checked when read, and gives each field on request: pages of
// cards are large and a view reads a few fields of the cards it shows.

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class Post
{
    Q_GADGET
    Q_PROPERTY(qint64 id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString faTitle READ faTitle CONSTANT)
    Q_PROPERTY(QString thumbnail READ thumbnail CONSTANT)
    Q_PROPERTY(QString bgThumbnail READ bgThumbnail CONSTANT)
    Q_PROPERTY(QString imdbRate READ imdbRate CONSTANT)
    Q_PROPERTY(bool hasDubbed READ hasDubbed CONSTANT)
    Q_PROPERTY(QString summary READ summary CONSTANT)
    Q_PROPERTY(QString releaseYear READ releaseYear CONSTANT)

public:
    // The card of every list: "imdb_rate" may be of any kind and is kept as its text form.
    static Post fromJson(const QJsonObject &obj);

    qint64 id() const;
    // Latin-script title.
    QString title() const;
    // Persian title.
    QString faTitle() const;
    QString thumbnail() const;
    QString bgThumbnail() const;
    // The score as text (a number is turned into its text form).
    QString imdbRate() const;
    bool hasDubbed() const;
    // "summary" as text form, or when absent or null that of "fa_plot_movie".
    QString summary() const;
    QList<qint64> genresId() const;
    QList<qint64> years() const;
    // The first release year as decimal text, "0" when there is none ("0" is never shown).
    QString releaseYear() const;

    // Equal when every field is equal (keys the card does not read are not compared).
    bool operator==(const Post &other) const;

private:
    friend class HomeSection;
    // The card as the home sections read it: there "imdb_rate" must be text.
    static Post fromHomeJson(const QJsonObject &obj);
    static Post read(const QJsonObject &obj, bool imdbRateMustBeText);

    QJsonObject m_obj;
};
