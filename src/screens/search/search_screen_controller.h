#pragma once

// The search screen's own state: the text typed and its 350 ms debounce, the filters the screen
// holds, the filters-submitted mark (filters were submitted by the panel, a chip or a launch),
// the empty-hint rule, the chips, the sort menu and the advanced panel. One per visit; the view
// binds to it and forwards input, and it sends SearchBloc its events.

#include "navigation/search_launch_args.h"
#include "search_advanced_panel.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <optional>

class SearchBloc;

class SearchScreenController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    Q_PROPERTY(QString launchTitle READ launchTitle CONSTANT)
    Q_PROPERTY(SearchFilters filters READ filters NOTIFY filtersChanged)
    Q_PROPERTY(bool filtersSubmitted READ filtersSubmitted NOTIFY filtersChanged)
    Q_PROPERTY(bool showEmptyHint READ showEmptyHint NOTIFY emptyHintChanged)
    // The chips under the search bar, each {key, label}; empty when no chip filter is set.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY filtersChanged)
    Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY filtersChanged)
    // The sort menu's entries, each {key, label}, in menu order.
    Q_PROPERTY(QVariantList sortOrders READ sortOrders CONSTANT)
    Q_PROPERTY(bool panelOpen READ panelOpen NOTIFY panelChanged)
    // The open panel's fields; null while it is closed.
    Q_PROPERTY(SearchAdvancedPanel *panel READ panel NOTIFY panelChanged)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    // The search's state holder, which this screen sends its events.
    Q_PROPERTY(QObject *bloc READ blocObject CONSTANT)
    // Placeholder cards while the first page loads, and below the grid while more load.
    Q_PROPERTY(int placeholderCount READ placeholderCount CONSTANT)
    Q_PROPERTY(int morePlaceholderCount READ morePlaceholderCount CONSTANT)

public:
    // argument: the route's; launch arguments when it is a SearchLaunchArgs, otherwise none.
    SearchScreenController(SearchBloc *bloc, const QVariant &argument, QObject *parent = nullptr);
    ~SearchScreenController() override;

    static constexpr int kDebounceMs = 350;

    QString text() const { return m_text; }
    QString launchTitle() const { return m_launch ? m_launch->title : QString(); }
    SearchFilters filters() const { return m_filters; }
    bool filtersSubmitted() const { return m_filtersSubmitted; }
    // The empty hint shows instead of results while no filters were submitted and the trimmed
    // text is shorter than 2 characters, and while the search is at its start (SearchInitial).
    bool showEmptyHint() const;
    QObject *blocObject() const;
    QVariantList chips() const;
    QString sortLabel() const;
    static QVariantList sortOrders();
    bool panelOpen() const { return m_panel != nullptr; }
    SearchAdvancedPanel *panel() const { return m_panel; }
    // "hint" of the text field, "sortButton", "emptyHint", "noResults".
    static QVariantMap texts();
    static int placeholderCount() { return 20; }
    static int morePlaceholderCount() { return 5; }

    // On opening: with launch arguments their filters are submitted with no text (results at once);
    // without, the search is reset.
    Q_INVOKABLE void open();
    // Every change of the text field.
    Q_INVOKABLE void setText(const QString &text);
    // A sort menu entry.
    Q_INVOKABLE void chooseSort(const QString &key);
    // The close mark of a chip.
    Q_INVOKABLE void removeChip(const QString &key);
    // The settings button; a click outside the panel closes it without applying anything.
    Q_INVOKABLE void togglePanel();
    Q_INVOKABLE void closePanel();
    // The panel's submit button.
    Q_INVOKABLE void submitPanel();

    // The current calendar year, the first of the panel's years (tests fix it).
    void setCurrentYear(int year) { m_currentYear = year; }

Q_SIGNALS:
    void textChanged();
    void filtersChanged();
    void panelChanged();
    void emptyHintChanged();

private:
    void sendQuery();
    void setFilters(SearchFilters filters, bool submitted);

    QPointer<SearchBloc> m_bloc;
    std::optional<SearchLaunchArgs> m_launch;
    QString m_text;
    SearchFilters m_filters;
    bool m_filtersSubmitted = false;
    QTimer m_debounce;
    QPointer<SearchAdvancedPanel> m_panel;
    int m_currentYear = 0;
};
