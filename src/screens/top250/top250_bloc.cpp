/*
 * Loads one ranked list in a single request and publishes it as loading, then success or error.
 * Each load takes a new generation, so only the latest one may answer, and the cards model is
 * brought in line before each state is emitted.
 */
#include "top250_bloc.h"

#include "repository/video_repository.h"

Top250Bloc::Top250Bloc(VideoRepository *repository, Top250Type type, QObject *parent)
    : Bloc<Top250State>(Top250State::initial(), parent), m_repository(repository), m_type(type)
{
}

void Top250Bloc::add(Top250LoadEvent)
{
    onLoad();
}

QString Top250Bloc::heading() const
{
    return m_type == Top250Type::movies ? QStringLiteral("۲۵۰ فیلم برتر") : QStringLiteral("۲۵۰ سریال برتر");
}

int Top250Bloc::columnCount(qreal width)
{
    if (width >= 1400)
        return 3;
    return width >= 900 ? 2 : 1;
}

void Top250Bloc::emitWithCards(Top250State state)
{
    if (isClosed())
        return;
    // Copies of a QList share their buffer, so equal pointer and size mean the same titles, and a
    // needless model reset is skipped.
    if (state.posts().constData() != m_cards.posts().constData() || state.posts().size() != m_cards.posts().size())
        m_cards.setPosts(state.posts());
    emitState(std::move(state));
}

QCoro::Task<> Top250Bloc::onLoad()
{
    const auto alive = this->alive();
    const quint64 generation = ++m_generation;
    emitWithCards(Top250State::loading());
    DataState<QList<Post>> result;
    if (m_type == Top250Type::movies)
        result = co_await m_repository->getTop250Movies();
    else
        result = co_await m_repository->getTop250Series();
    // The order matters: m_generation may be read only once the bloc is known to be alive.
    if (!alive || generation != m_generation)
        co_return;
    if (result.isError())
        emitWithCards(Top250State::error(result.message()));
    else
        emitWithCards(Top250State::success(result.data().value_or(QList<Post>{})));
}
