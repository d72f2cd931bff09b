/*
 * Turns what the user types, picks and removes on the search screen into events for the bloc, and
 * keeps the text, filters and advanced panel the view binds to. Typing goes through the debounce
 * timer before a query is sent, while sort, chip and panel actions send their event at once.
 * Filter changes pass through setFilters(), which stores the value and the submitted mark together
 * before filtersChanged. The bloc is held weakly, so the local state still changes when it is
 * gone.
 */
#include "search_screen_controller.h"

#include "search_bloc.h"
#include "search_filter_chips.h"

#include <QDate>

SearchScreenController::SearchScreenController(SearchBloc *bloc, const QVariant &argument, QObject *parent)
    : QObject(parent), m_bloc(bloc), m_launch(SearchLaunchArgs::fromExtra(argument)), m_currentYear(QDate::currentDate().year())
{
    // Single shot: one pause in typing sends one query. Each start() in setText() begins the wait
    // anew.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounceMs);
    connect(&m_debounce, &QTimer::timeout, this, &SearchScreenController::sendQuery);
    // The hint depends on the text, the submitted mark and the bloc's state, so all three sources
    // must announce it or the view keeps a stale value.
    connect(this, &SearchScreenController::textChanged, this, &SearchScreenController::emptyHintChanged);
    connect(this, &SearchScreenController::filtersChanged, this, &SearchScreenController::emptyHintChanged);
    if (bloc)
        connect(bloc, &BlocBase::stateChanged, this, &SearchScreenController::emptyHintChanged);
}

SearchScreenController::~SearchScreenController()
{
    m_debounce.stop();
}

QObject *SearchScreenController::blocObject() const
{
    return m_bloc.data();
}

bool SearchScreenController::showEmptyHint() const
{
    if (m_bloc && m_bloc->state().kind() == SearchState::Kind::SearchInitial)
        return true;
    // Spaces at the ends do not count: " a " trims to 1 character and still shows the hint.
    return !m_filtersSubmitted && m_text.trimmed().size() < 2;
}

QVariantList SearchScreenController::chips() const
{
    QVariantList out;
    if (!m_filters.hasChipFilters())
        return out;
    for (const SearchFilterChipData &chip : buildSearchFilterChips(m_filters))
        out.append(QVariantMap{{QStringLiteral("key"), searchFilterChipKeyName(chip.key)}, {QStringLiteral("label"), chip.label}});
    return out;
}

QString SearchScreenController::sortLabel() const
{
    return searchSortLabel(m_filters.orderBy);
}

QVariantList SearchScreenController::sortOrders()
{
    QVariantList out;
    for (const SearchSortOrder &order : searchSortOrders())
        out.append(QVariantMap{{QStringLiteral("key"), order.key}, {QStringLiteral("label"), order.label}});
    return out;
}

QVariantMap SearchScreenController::texts()
{
    return {{QStringLiteral("hint"), QStringLiteral("جستجو فیلم، سریال و ...")},
            {QStringLiteral("sortButton"), QStringLiteral("مرتب سازی نتایج")},
            {QStringLiteral("emptyHint"), QStringLiteral("برای جست و جو حداقل 2 کاراکتر وارد نمایید.")},
            {QStringLiteral("noResults"), QStringLiteral("نتیجه‌ای یافت نشد")}};
}

void SearchScreenController::setFilters(SearchFilters filters, bool submitted)
{
    // Both members are set before the signal, because its listeners read the filters and the mark
    // together.
    m_filters = std::move(filters);
    m_filtersSubmitted = submitted;
    Q_EMIT filtersChanged();
}

void SearchScreenController::open()
{
    if (!m_bloc)
        return;
    if (m_launch) {
        setFilters(m_launch->filters, true);
        m_bloc->add(SearchFiltersSubmitEvent{QString(), m_filters});
    } else {
        m_bloc->add(SearchResetEvent{});
    }
}

void SearchScreenController::setText(const QString &text)
{
    if (text != m_text) {
        m_text = text;
        Q_EMIT textChanged();
    }
    // Typed text of 2 or more characters takes over from the submitted filters: they stay set, but
    // the mark drops, so deleting back to 1 character brings the hint back.
    if (m_text.trimmed().size() >= 2 && m_filtersSubmitted)
        setFilters(m_filters, false);
    m_debounce.start();
}

void SearchScreenController::sendQuery()
{
    if (m_bloc)
        m_bloc->add(SearchQueryEvent{m_text});
}

void SearchScreenController::chooseSort(const QString &key)
{
    SearchFilters f = m_filters;
    f.orderBy = key;
    // The sort order lives in the filters, so it is stored there too, and the submitted mark stays
    // as it was.
    setFilters(std::move(f), m_filtersSubmitted);
    if (m_bloc)
        m_bloc->add(SearchOrderChangedEvent{key});
}

void SearchScreenController::removeChip(const QString &key)
{
    const auto chipKey = searchFilterChipKeyFromName(key);
    if (!chipKey)
        return;
    const SearchFilters f = clearSearchFilterChip(m_filters, *chipKey);
    // With no chip filter left and fewer than 2 characters there is nothing to search for, so the
    // search returns to its start instead of being submitted again.
    if (!f.hasChipFilters() && m_text.trimmed().size() < 2) {
        setFilters(f, false);
        if (m_bloc)
            m_bloc->add(SearchResetEvent{});
        return;
    }
    setFilters(f, m_filtersSubmitted);
    if (m_bloc)
        m_bloc->add(SearchFiltersSubmitEvent{m_text, m_filters});
}

void SearchScreenController::togglePanel()
{
    if (m_panel) {
        closePanel();
        return;
    }
    m_panel = new SearchAdvancedPanel(m_filters, m_currentYear, this);
    Q_EMIT panelChanged();
}

void SearchScreenController::closePanel()
{
    if (!m_panel)
        return;
    // Deletion waits for the event loop, since the call may come from a handler of the panel's own
    // view. The pointer is cleared before the signal so that listeners read null.
    m_panel->deleteLater();
    m_panel = nullptr;
    Q_EMIT panelChanged();
}

void SearchScreenController::submitPanel()
{
    if (!m_panel)
        return;
    // Read before closePanel(), which clears m_panel.
    const SearchFilters f = m_panel->submitted();
    closePanel();
    setFilters(f, true);
    if (m_bloc)
        m_bloc->add(SearchFiltersSubmitEvent{m_text, m_filters});
}
