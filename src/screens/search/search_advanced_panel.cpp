/*
 * Holds the editable copy of the search filters behind the advanced panel. The constructor builds
 * a fixed list of choices for each drop-down and a map of current values under the same keys.
 * labels() pairs the two maps to find what to display, and choose() replaces a value with one
 * taken from the matching list. Every edit emits the one shared changed() signal. Nothing leaves
 * the panel until submitted() turns the values back into a SearchFilters.
 */
#include "search_advanced_panel.h"

#include "data/local/temp_db.h"
#include "search_filter_chips.h"

namespace {

const QString kAll = QStringLiteral("همه");

QVariantMap item(const QString &label, const QVariant &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

// "همه" (0) then every item of the list.
template <typename Item>
QVariantList withAll(const QList<Item> &list)
{
    // The 0 entry comes first on purpose: it stands for no filter, and labelOf falls back to the
    // first choice when a value is not found.
    QVariantList out{item(kAll, qint64(0))};
    for (const Item &i : list)
        out.append(item(i.name(), i.id()));
    return out;
}

QVariantList yearItems(int currentYear)
{
    QVariantList out{item(kAll, 0)};
    // Newest year first, both ends included: 1952 gives "همه", 1952, 1951, 1950. A current year
    // before 1950 leaves just "همه".
    for (int year = currentYear; year >= 1950; --year)
        out.append(item(QString::number(year), year));
    return out;
}

// The label of the choice whose value equals `value`; the first choice's when none does.
QString labelOf(const QVariantList &choices, const QVariant &value)
{
    for (const QVariant &v : choices) {
        const QVariantMap m = v.toMap();
        if (m.value(QStringLiteral("value")) == value)
            return m.value(QStringLiteral("label")).toString();
    }
    // The emptiness test is needed because first() must not be called on an empty list, which is
    // what labels() passes when a key has no items.
    return choices.isEmpty() ? QString() : choices.first().toMap().value(QStringLiteral("label")).toString();
}

bool hasValue(const QVariantList &choices, const QVariant &value)
{
    for (const QVariant &v : choices) {
        if (v.toMap().value(QStringLiteral("value")) == value)
            return true;
    }
    return false;
}

// The age rating of a filter text: the one whose name, or whose id as text, equals it; 0 (all)
// when none does.
qint64 ageRateIdOf(const QString &text)
{
    // Without this early return, a rating whose name is empty would match an empty filter and be
    // selected in place of "همه".
    if (text.isEmpty())
        return 0;
    for (const Taxonomy &t : TempDb::ageRates) {
        // Both forms are accepted, since the filter carries text and the drop-down works with ids.
        // For a rating with id 3 and name "A", the texts "A" and "3" both select 3; the first
        // match in list order wins.
        if (t.name() == text || QString::number(t.id()) == text)
            return t.id();
    }
    return 0;
}

} // namespace

SearchAdvancedPanel::SearchAdvancedPanel(const SearchFilters &f, int currentYear, QObject *parent)
    : QObject(parent), m_actor(f.actor), m_director(f.director), m_dubbed(f.isDubbed)
{
    // The type is text, so its "همه" entry holds an empty string where the other lists hold 0. The
    // value has to equal what an unset filter contains, or the entry would not be found as the
    // current choice.
    QVariantList types{item(kAll, QString())};
    for (const char *value : {"movies", "series", "animations", "anime"})
        types.append(item(searchTypeLabel(QString::fromLatin1(value)), QString::fromLatin1(value)));
    QVariantList imdb{item(QStringLiteral("همه امتیاز ها"), 0)};
    // Offers 9 down to 5. The stored value is the bare score, so choosing "بالای 7" submits 7.
    for (int score = 9; score >= 5; --score)
        imdb.append(item(QStringLiteral("بالای ") + QString::number(score), score));
    QVariantList sort;
    for (const SearchSortOrder &order : searchSortOrders())
        sort.append(item(order.label, order.key));
    const QVariantList years = yearItems(currentYear);

    // The keys here must be the same as those in m_values: labels() and choose() look the lists up
    // by them, and a mismatch would give an empty label or a choice that is ignored. The lists are
    // copies, so a later change in TempDb does not alter an open panel.
    m_items = {{QStringLiteral("genre"), withAll(TempDb::genres)},
               {QStringLiteral("ageRate"), withAll(TempDb::ageRates)},
               {QStringLiteral("type"), types},
               {QStringLiteral("imdb"), imdb},
               {QStringLiteral("language"), withAll(TempDb::languages)},
               {QStringLiteral("country"), withAll(TempDb::contries)},
               {QStringLiteral("orderBy"), sort},
               {QStringLiteral("yearFrom"), years},
               {QStringLiteral("yearTo"), years}};

    // A type outside the menu is replaced by the empty one, so the label "همه" and the submitted
    // type agree.
    const QString type = hasValue(types, f.type) ? f.type : QString();
    // Sorting has no "همه" entry, so an empty order is turned into a real key, the one listed
    // first in searchSortOrders().
    const QString orderBy = f.orderBy.isEmpty() ? QStringLiteral("date") : f.orderBy;
    m_values = {{QStringLiteral("genre"), f.genreId},
                {QStringLiteral("ageRate"), ageRateIdOf(f.ageRate)},
                {QStringLiteral("type"), type},
                {QStringLiteral("imdb"), f.imdb},
                {QStringLiteral("language"), f.language},
                {QStringLiteral("country"), f.country},
                {QStringLiteral("orderBy"), orderBy},
                {QStringLiteral("yearFrom"), f.yearFrom},
                {QStringLiteral("yearTo"), f.yearTo}};
}

QVariantMap SearchAdvancedPanel::labels() const
{
    QVariantMap out;
    // Labels are looked up afresh at each call, so they cannot drift from m_values and need no
    // update when a value changes.
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        out.insert(it.key(), labelOf(m_items.value(it.key()).toList(), it.value()));
    return out;
}

QVariantMap SearchAdvancedPanel::titles()
{
    return {{QStringLiteral("heading"), QStringLiteral("جست و جوی پیشرفته")},
            {QStringLiteral("genre"), QStringLiteral("ژانر فیلم ها")},
            {QStringLiteral("ageRate"), QStringLiteral("رده سنی")},
            {QStringLiteral("type"), QStringLiteral("نوع عنوان")},
            {QStringLiteral("imdb"), QStringLiteral("امتیاز IMDb")},
            {QStringLiteral("language"), QStringLiteral("زبان ها")},
            {QStringLiteral("country"), QStringLiteral("کشور ها")},
            {QStringLiteral("director"), QStringLiteral("نام کارگردان")},
            {QStringLiteral("actor"), QStringLiteral("نام بازیگر")},
            {QStringLiteral("orderBy"), QStringLiteral("مرتب سازی نتایج")},
            {QStringLiteral("yearFrom"), QStringLiteral("از سال")},
            {QStringLiteral("yearTo"), QStringLiteral("تا سال")},
            {QStringLiteral("dubbed"), QStringLiteral("فقط دوبله")}};
}

void SearchAdvancedPanel::setActor(const QString &text)
{
    // Equal text emits nothing, so an input field that writes back the value it has just been
    // given does not set off another round of notifications. The text is kept untrimmed here so
    // that a space typed between two words survives until the next letter.
    if (text == m_actor)
        return;
    m_actor = text;
    Q_EMIT changed();
}

void SearchAdvancedPanel::setDirector(const QString &text)
{
    if (text == m_director)
        return;
    m_director = text;
    Q_EMIT changed();
}

void SearchAdvancedPanel::choose(const QString &field, const QVariant &value)
{
    // An unknown field gives an empty list: the loop does not run, no key is added to m_values and
    // no signal is sent.
    const QVariantList choices = m_items.value(field).toList();
    // Only a value of the field's own choices; numbers compare by value (QML hands them over as
    // doubles), and the choice's own value is kept.
    for (const QVariant &v : choices) {
        const QVariant choice = v.toMap().value(QStringLiteral("value"));
        if (choice == value) {
            // Storing the menu's own value keeps its type. If QML passes 7.0 for the score, the
            // integer 7 from the list is kept. Picking the current choice again still emits
            // changed().
            m_values.insert(field, choice);
            Q_EMIT changed();
            return;
        }
    }
}

void SearchAdvancedPanel::toggleDubbed()
{
    m_dubbed = !m_dubbed;
    Q_EMIT changed();
}

// The reverse of the constructor's mapping. It changes nothing in the panel, so it can be called
// repeatedly and the panel can go on being edited afterwards.
SearchFilters SearchAdvancedPanel::submitted() const
{
    SearchFilters f;
    f.type = m_values.value(QStringLiteral("type")).toString();
    f.genreId = m_values.value(QStringLiteral("genre")).toLongLong();
    f.imdb = m_values.value(QStringLiteral("imdb")).toInt();
    f.orderBy = m_values.value(QStringLiteral("orderBy")).toString();
    f.country = m_values.value(QStringLiteral("country")).toLongLong();
    f.language = m_values.value(QStringLiteral("language")).toLongLong();
    const qint64 ageRateId = m_values.value(QStringLiteral("ageRate")).toLongLong();
    // The filter wants the rating's name, so the id is translated back through TempDb as it is at
    // submission, not as it was when the panel opened. Id 0 means "همه" and is excluded, which
    // leaves the name empty.
    for (const Taxonomy &t : TempDb::ageRates) {
        if (ageRateId != 0 && t.id() == ageRateId) {
            f.ageRate = t.name();
            break;
        }
    }
    // The panel has no field for the network, so one present in the filters it was opened with is
    // not carried over.
    f.network = 0;
    f.actor = m_actor.trimmed();
    f.director = m_director.trimmed();
    f.isDubbed = m_dubbed;
    f.yearFrom = m_values.value(QStringLiteral("yearFrom")).toInt();
    f.yearTo = m_values.value(QStringLiteral("yearTo")).toInt();
    return f;
}
