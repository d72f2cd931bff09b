// How much reading the service's answers into records costs on top of parsing the JSON.
// Two payloads: a 1000-card archive page and a large series' details (20 seasons x 4 version
// types x 3 qualities x 24 episodes). For each, the bare parse (QJsonDocument) and the full read
// (parse + envelope + records) of the same bytes are timed in the same run; the figure is the
// median CPU time of several rounds. Goal: records cost no more than twice the bare parse.

#include "common/api_response.h"
#include "common/json.h"
#include "data/remote/model/videos/post.h"
#include "data/remote/model/videos/post_details.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Every value comes from i alone, so each run times the same bytes. For i = 7 the id is 100007,
// the rate "8.7" (5 + 7 % 4, then 7 % 10), has_dubbed false since 7 % 3 is 1, the genres 8, 2 and
// 30, and the year 1997. The long Persian summary puts multi-byte UTF-8 text into the parse.
QJsonObject card(int i)
{
    return QJsonObject{
        {u"id"_qs, 100000 + i},
        {u"title"_qs, QStringLiteral("The Title Number %1").arg(i)},
        {u"fa_title"_qs, QStringLiteral("عنوان شماره %1").arg(i)},
        {u"thumbnail"_qs, QStringLiteral("https://img.velmora.example/posters/%1-300x450.jpg").arg(i)},
        {u"bg_thumbnail"_qs, QStringLiteral("https://img.velmora.example/backdrops/%1-1280x720.jpg").arg(i)},
        {u"imdb_rate"_qs, QStringLiteral("%1.%2").arg(5 + i % 4).arg(i % 10)},
        {u"has_dubbed"_qs, i % 3 == 0},
        {u"genres_id"_qs, QJsonArray{1 + i % 20, 2 + i % 7, 30}},
        {u"years"_qs, QJsonArray{1990 + i % 34}},
        {u"summary"_qs, QStringLiteral("داستان فیلم درباره‌ی گروهی از دوستان است که در سفری طولانی با ماجراهای "
                                       "غیرمنتظره‌ای روبه‌رو می‌شوند و باید برای بازگشت به خانه راهی پیدا کنند. %1")
                            .arg(i)},
    };
}

// The cards go under "result" beside "status" and "message", the envelope that
// ApiResponse::fromJson is given in compare() and main(). Compact output leaves no indentation for
// the parser to skip, which would add to the parse time on both sides.
QByteArray archivePage()
{
    QJsonArray cards;
    for (int i = 0; i < 1000; ++i)
        cards.append(card(i));
    return QJsonDocument(QJsonObject{{u"status"_qs, true}, {u"message"_qs, u""_qs}, {u"result"_qs, cards}})
        .toJson(QJsonDocument::Compact);
}

// Builds 20 × 4 × 3 × 24 = 5760 episode objects, nested as season, version type, quality group,
// episode. The counts are repeated by hand elsewhere: main() checks for the 20 seasons and prints
// all four numbers in the row's label.
QByteArray seriesDetails()
{
    static const char *types[] = {"dubbed", "subtitle", "native", "screen"};
    static const char *qualities[] = {"1080", "720", "480"};
    QJsonArray seasons;
    for (int s = 1; s <= 20; ++s) {
        QJsonObject items;
        for (const char *type : types) {
            QJsonArray groups;
            for (const char *q : qualities) {
                const QString quality = QString::fromLatin1(q) + u'p';
                // Only "480" starts with '4', so it becomes "480 x265"; the others become "1080
                // x264" and "720 x264".
                const QString main = QString::fromLatin1(q) + (q[0] == '4' ? u" x265"_qs : u" x264"_qs);
                // The two-argument arg() fills %1 and %2 in one pass and the next call fills %3,
                // giving "dubbed-1080-1" for the first group of season 1. Each call takes the
                // lowest markers left, so the order of the calls matters here and in the link
                // below.
                const QString code = QStringLiteral("%1-%2-%3").arg(QLatin1String(type), QLatin1String(q)).arg(s);
                QJsonArray episodes;
                for (int e = 1; e <= 24; ++e) {
                    episodes.append(QJsonObject{
                        {u"name"_qs, QString::number(e)},
                        {u"link"_qs, QStringLiteral("https://cdn.velmora.example/series/4021/S%1/%2/%3/E%4.mkv")
                                         .arg(s).arg(QLatin1String(type), QLatin1String(q)).arg(e)},
                        {u"quality"_qs, quality},
                        {u"main_quality"_qs, main},
                        {u"quality_code"_qs, code},
                        {u"subtitle_types"_qs, u"هاردساب"_qs},
                        {u"encoder"_qs, u"PSA"_qs},
                        {u"size"_qs, QStringLiteral("%1 MB").arg(300 + e)},
                    });
                }
                groups.append(QJsonObject{{u"quality"_qs, quality}, {u"quality_code"_qs, code},
                                          {u"main_quality"_qs, main}, {u"encoders"_qs, u"PSA"_qs},
                                          {u"subtitle_types"_qs, u""_qs}, {u"size"_qs, u"7.2 GB"_qs},
                                          {u"episodes"_qs, episodes}});
            }
            // The version type is the key, so a season's items are an object of four arrays and
            // not a list.
            items.insert(QLatin1String(type), groups);
        }
        seasons.append(QJsonObject{{u"name"_qs, QString::number(s)}, {u"items"_qs, items}});
    }
    // The same cards as the archive page's first twelve, so this payload also holds a short list
    // of posts.
    QJsonArray related;
    for (int i = 0; i < 12; ++i)
        related.append(card(i));
    const QJsonObject details{
        {u"id"_qs, 4021}, {u"title"_qs, u"The Long Series"_qs}, {u"fa_title"_qs, u"سریال طولانی"_qs},
        {u"type"_qs, u"series"_qs}, {u"imdb_rate"_qs, u"8.4"_qs}, {u"imdb_votes"_qs, 250000},
        {u"summary"_qs, u"خلاصه"_qs}, {u"time"_qs, 3000}, {u"genres_id"_qs, QJsonArray{1, 2}},
        {u"series_dlbox"_qs, seasons}, {u"related_posts"_qs, related},
        {u"like_info"_qs, QJsonObject{{u"likes"_qs, 10}, {u"dislikes"_qs, 1}, {u"like_percent"_qs, 90.9}}},
    };
    return QJsonDocument(QJsonObject{{u"status"_qs, true}, {u"message"_qs, u""_qs}, {u"result"_qs, details}})
        .toJson(QJsonDocument::Compact);
}

// CPU time of this thread: other work on a busy machine does not count against either side.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Seconds and nanoseconds both become milliseconds: 2 s and 500,000,000 ns give 2500. Only the
    // difference between two readings has a meaning.
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Times each call of f separately, including the destruction of f's local objects, and sorts the
// times to take the middle one, so a few slow rounds do not move the figure. With 41 rounds that
// is index 20, with 20 times on either side; an even count would give the upper of the two middle
// ones. At least one round is needed, as the index is read without a check.
template <typename F>
double medianMs(int rounds, F &&f)
{
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const double start = cpuMs();
        f();
        times.push_back(cpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Being volatile, each write must really happen, so the compiler cannot drop a parse or a read as
// having no used result.
volatile qsizetype sink = 0;

// T is named at each call, which lets a lambda without captures convert to the plain function
// pointer `size`; deduction would not accept it.
template <typename T>
double compare(const char *name, const QByteArray &bytes, const ResultConverter<T> &convert,
             qsizetype (*size)(const T &), int rounds)
{
    const double bare = medianMs(rounds, [&] {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        sink = sink + doc.object().size();
    });
    // The parse is repeated inside the timed work, so the ratio covers parse plus records: 3 ms
    // bare and 6 ms here give 2.00, where the records alone cost as much as the parse.
    const double records = medianMs(rounds, [&] {
        const QJsonDocument doc = QJsonDocument::fromJson(bytes);
        const auto r = ApiResponse<T>::fromJson(doc.object(), convert);
        sink = sink + size(*r.result);
    });
    std::printf("%-34s %8.1f KiB   bare parse %8.3f ms   records %8.3f ms   ratio %.2f\n", name,
                bytes.size() / 1024.0, bare, records, records / bare);
    return records / bare;
}

} // namespace

int main()
{
    const QByteArray archive = archivePage();
    const QByteArray series = seriesDetails();
    // Odd, so the median is a time that was measured with equally many on either side.
    constexpr int rounds = 41;

    // One read first, so a broken payload fails loudly rather than timing an exception.
    const auto page = ApiResponse<QList<Post>>::fromJson(QJsonDocument::fromJson(archive).object(),
                                                          &json::objectListResult<Post>);
    const auto details = ApiResponse<PostDetails>::fromJson(QJsonDocument::fromJson(series).object(),
                                                            &json::objectResult<PostDetails>);
    // Checks only the outer counts, cards and seasons. A mismatch ends the run before any timing,
    // with no "ratio" line printed.
    if (page.result->size() != 1000 || details.result->seriesDlbox()->size() != 20)
        return 1;

    const double pageRatio = compare<QList<Post>>("archive page, 1000 cards", archive, &json::objectListResult<Post>,
                                                  [](const QList<Post> &l) { return l.size(); }, rounds);
    const double detailsRatio = compare<PostDetails>("series details, 20x4x3x24 episodes", series, &json::objectResult<PostDetails>,
                                                     [](const PostDetails &d) { return d.seriesDlbox()->size(); }, rounds);
    // Reading into records against a bare JSON parse, the worse of the two payloads.
    std::printf("ratio: %.2f\n", std::max(pageRatio, detailsRatio));
    // The exit status does not judge the goal: a ratio above 2 still returns 0, and the printed
    // line is what tells.
    return 0;
}
