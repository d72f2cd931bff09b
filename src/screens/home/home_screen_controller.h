#pragma once

// The state behind the home page for one visit: the sections of TempDb.homeSections as the page
// shows them, rebuilt whenever that value is replaced, and where a tap leads. The page has no
// loading or error state: the sections are fetched during start-up.
//
// Shown, in order: a slider with at least one post, every single-title banner, every strip with
// at least one post. Empty sliders and strips, the genres and notices sections and anything else
// take no row.

#include "common/observable.h"
#include "data/remote/model/gadget_list_model.h"
#include "data/remote/model/videos/genre.h"
#include "data/remote/model/videos/home_section.h"
#include "navigation/taxonomy_posts_args.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>

class HomeSliderController;

class HomeSectionsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "slider", "single" or "list"
        NameRole,                    // a strip's name
        SliderRole,                  // a slider's HomeSliderController
        BannerRole,                  // a banner's {post, title, genres, summary, picture}
        PostsRole,                   // a strip's posts, a list model (role "record" per post)
    };

    explicit HomeSectionsModel(QObject *parent = nullptr);
    ~HomeSectionsModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces every row (one reset).
    void setSections(const QList<HomeSection> &sections, const QList<Genre> &genres);
    // The listing a strip's "view all" opens; nothing for a row that is no strip.
    std::optional<TaxonomyPostsArgs> viewAllArgs(int row) const;
    QString kindAt(int row) const;

Q_SIGNALS:
    void countChanged();

private:
    struct Row;
    QList<std::shared_ptr<Row>> m_rows;
};

class HomeScreenController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(HomeSectionsModel *sections READ sections CONSTANT)

public:
    explicit HomeScreenController(QObject *parent = nullptr);
    ~HomeScreenController() override;

    HomeSectionsModel *sections() { return &m_sections; }

    // A slide's or a banner's button: the title page with the post.
    Q_INVOKABLE void openPost(const QVariant &post);
    // A strip's "view all": the listing of that strip.
    Q_INVOKABLE void openViewAll(int row);
    // The first frame with the strips laid out is on screen: says so once in the debug log
    // ("Home page shown", category velmora.ui; the start-up benchmark waits for it) and with
    // shown().
    Q_INVOKABLE void markShown();
    bool shownMarked() const { return m_shownMarked; }

Q_SIGNALS:
    // Push `path` with `argument` on the router.
    void pushRequested(const QString &path, const QVariant &argument);
    void shown();

private:
    HomeSectionsModel m_sections;
    bool m_shownMarked = false;
    ObservableValue<QList<HomeSection>>::ListenerId m_listener = 0;
};
