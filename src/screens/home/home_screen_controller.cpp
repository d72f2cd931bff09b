/*
 * Turns the observable list of home sections into rows for the view, and taps into route requests
 * sent as signals. The controller fills the model on construction and again from its listener, and
 * each fill builds fresh rows before swapping them in with one reset. A row owns its slider
 * controller or posts model while the view only gets a raw pointer, so replaced objects are
 * deleted later through the event loop.
 */
#include "home/home_screen_controller.h"

#include "common/logging.h"
#include "data/local/temp_db.h"
#include "home/home_slider.h"
#include "home/home_texts.h"

// One section as shown. Only the fields of its kind are filled: slider for "slider", banner for
// "single", and name, posts and viewAll for "list". The others stay null or empty, and data()
// hands them out like that.
struct HomeSectionsModel::Row
{
    QString kind;
    QString name;
    std::unique_ptr<HomeSliderController> slider;
    QVariantMap banner;
    std::unique_ptr<GadgetListModel<Post>> posts;
    TaxonomyPostsArgs viewAll;
};

HomeSectionsModel::HomeSectionsModel(QObject *parent) : QAbstractListModel(parent) {}

HomeSectionsModel::~HomeSectionsModel() = default;

int HomeSectionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant HomeSectionsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = *m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return row.kind;
    case NameRole:
        return row.name;
    case SliderRole:
        // The row keeps ownership. A row that is no slider yields a null object pointer, not an
        // invalid variant.
        return QVariant::fromValue(static_cast<QObject *>(row.slider.get()));
    case BannerRole:
        return row.banner;
    case PostsRole:
        return QVariant::fromValue(static_cast<QObject *>(row.posts.get()));
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeSectionsModel::roleNames() const
{
    return {
        {KindRole, "kind"}, {NameRole, "name"}, {SliderRole, "slider"}, {BannerRole, "banner"}, {PostsRole, "posts"},
    };
}

void HomeSectionsModel::setSections(const QList<HomeSection> &sections, const QList<Genre> &genres)
{
    // Built aside so that the view keeps reading the old rows until the reset begins; a skipped
    // section never reaches the append.
    QList<std::shared_ptr<Row>> rows;
    for (const HomeSection &section : sections) {
        auto row = std::make_shared<Row>();
        if (const SliderSection *slider = section.slider()) {
            if (slider->posts().isEmpty())
                continue;
            row->kind = QStringLiteral("slider");
            row->slider = std::make_unique<HomeSliderController>(slider->posts(), genres);
        } else if (const SingleSection *single = section.single()) {
            row->kind = QStringLiteral("single");
            row->banner = home::bannerView(single->post(), genres);
        } else if (const ListSection *list = section.list()) {
            if (list->posts().isEmpty())
                continue;
            row->kind = QStringLiteral("list");
            row->name = list->name();
            row->posts = std::make_unique<GadgetListModel<Post>>(list->posts());
            row->viewAll = home::viewAllArgs(*list);
        } else {
            continue; // genres, notices
        }
        rows.append(row);
    }
    // Taken before the swap so that countChanged marks a real change: replacing 5 rows by 5 others
    // resets the model without it.
    const int before = int(m_rows.size());
    beginResetModel();
    // The old rows' objects go once the view has let go of them.
    for (const auto &old : std::as_const(m_rows)) {
        // release() has to come first: if the row still owned the object, dropping the row at the
        // assignment below would delete it at once instead of leaving it to the event loop.
        if (old->slider)
            old->slider.release()->deleteLater();
        if (old->posts)
            old->posts.release()->deleteLater();
    }
    m_rows = std::move(rows);
    endResetModel();
    if (before != m_rows.size())
        Q_EMIT countChanged();
}

std::optional<TaxonomyPostsArgs> HomeSectionsModel::viewAllArgs(int row) const
{
    // The bounds tests come first because the row number comes from the caller and the kind is
    // read from that row.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row)->kind != QLatin1String("list"))
        return std::nullopt;
    return m_rows.at(row)->viewAll;
}

QString HomeSectionsModel::kindAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row)->kind : QString();
}

HomeScreenController::HomeScreenController(QObject *parent) : QObject(parent)
{
    // The first fill takes the sections already there; the listener handles later replacements.
    // Genres are read anew at each fill, but a change of genres alone triggers none here.
    m_sections.setSections(TempDb::homeSections().value(), TempDb::genres);
    m_listener = TempDb::homeSections().addListener(
        [this](const QList<HomeSection> &sections) { m_sections.setSections(sections, TempDb::genres); });
}

HomeScreenController::~HomeScreenController()
{
    // The listener captures this, and the observable is not owned here, so it must not keep the
    // callback past this object's life.
    TempDb::homeSections().removeListener(m_listener);
}

void HomeScreenController::openPost(const QVariant &post)
{
    // Demands exactly a Post, without conversion: an empty variant or any other type is dropped
    // and nothing is pushed.
    if (post.metaType() != QMetaType::fromType<Post>())
        return;
    Q_EMIT pushRequested(QStringLiteral("/post-details"), post);
}

void HomeScreenController::openViewAll(int row)
{
    if (const auto args = m_sections.viewAllArgs(row))
        Q_EMIT pushRequested(QStringLiteral("/taxonomy-posts"), QVariant::fromValue(*args));
}

void HomeScreenController::markShown()
{
    if (m_shownMarked)
        return;
    // Set before the signal, so a slot that calls markShown() again returns at the check above.
    m_shownMarked = true;
    qCDebug(lcUi) << "Home page shown";
    Q_EMIT shown();
}
