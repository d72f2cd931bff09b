#pragma once

// One of the two ranked lists, the 250 best films or series, loaded whole in one answer.

#include "common/bloc.h"
#include "top250_cards_model.h"
#include "top250_state.h"

#include <QCoroTask>

class VideoRepository;

class Top250Bloc : public Bloc<Top250State>
{
    Q_OBJECT
    Q_PROPERTY(Top250State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QAbstractItemModel *cards READ cards CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

public:
    Top250Bloc(VideoRepository *repository, Top250Type type, QObject *parent = nullptr);

    void add(Top250LoadEvent event);
    Q_INVOKABLE void load() { add(Top250LoadEvent{}); }

    Top250Type type() const { return m_type; }
    // "۲۵۰ فیلم برتر" or "۲۵۰ سریال برتر".
    QString heading() const;
    QAbstractItemModel *cards() { return &m_cards; }
    const Top250CardsModel &cardsModel() const { return m_cards; }
    static QString emptyText() { return QStringLiteral("موردی یافت نشد"); }

    // The grid: 3 columns from 1400 pixels of width, 2 from 900, otherwise 1.
    Q_INVOKABLE static int columnCount(qreal width);
    // The placeholders while loading: 4 rows of the grid.
    Q_INVOKABLE static int placeholderCount(qreal width) { return 4 * columnCount(width); }

private:
    QCoro::Task<> onLoad();
    void emitWithCards(Top250State state);

    VideoRepository *m_repository;
    const Top250Type m_type;
    Top250CardsModel m_cards;
    quint64 m_generation = 0; // of the current load; a retry drops the answer of an earlier one
};
