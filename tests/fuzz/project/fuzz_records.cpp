// Feeds arbitrary bytes to every record reader, through the envelope and directly, and runs the
// media-link lookups over whatever title details come out. A reader may only fail with JsonError;
// anything else (a crash, a sanitizer report, another exception) is a finding.

#include "common/api_response.h"
#include "common/json.h"
#include "data/local/playback_quality_prefs.h"
#include "data/remote/model/app/department.h"
#include "data/remote/model/app/gateway.h"
#include "data/remote/model/app/notification.h"
#include "data/remote/model/app/plan.h"
#include "data/remote/model/app/search_taxonomies.h"
#include "data/remote/model/app/startup_data.h"
#include "data/remote/model/comment/comment.h"
#include "data/remote/model/user/auth_response.h"
#include "data/remote/model/user/dashboard.h"
#include "data/remote/model/user/device.h"
#include "data/remote/model/user/request.h"
#include "data/remote/model/user/ticket.h"
#include "data/remote/model/user/user_data.h"
#include "data/remote/model/user/user_list.h"
#include "data/remote/model/videos/genre.h"
#include "data/remote/model/videos/home_section.h"
#include "data/remote/model/videos/media_links.h"
#include "data/remote/model/videos/play_status.h"
#include "data/remote/model/videos/post_details.h"

#include <QJsonDocument>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace {

// Takes one record type from envelope to DataState. A JsonError is accepted only if it carries a
// message; an empty one traps, which the fuzzer reports as a crash. Other exceptions are not
// caught and end the run the same way.
template <typename T>
void envelope(const QJsonObject &env, const ResultConverter<T> &convert)
{
    try {
        const auto r = ApiResponse<T>::fromJson(env, convert);
        (void)r.toDataState();
    } catch (const json::JsonError &e) {
        if (e.message().isEmpty())
            __builtin_trap();
    }
}

// For answers whose result is an array of T objects.
template <typename T>
void listEnvelope(const QJsonObject &env)
{
    envelope<QList<T>>(env, &json::objectListResult<T>);
}

// For answers whose result is a single T object.
template <typename T>
void objectEnvelope(const QJsonObject &env)
{
    envelope<T>(env, &json::objectResult<T>);
}

// Swallows JsonError alone, so one reader's refusal does not keep the following readers from
// seeing the input, while any other exception still gets out.
template <typename F>
void guarded(F &&f)
{
    try {
        f();
    } catch (const json::JsonError &) {
    }
}

// Calls each lookup with indexes inside and just outside the valid range, because these come from
// callers and must not crash on odd data. The results are ignored; only the way the calls end
// matters.
void seriesLookups(const SeriesDownloadBox &box)
{
    const int count = box.getEpisodesCount();
    for (MovieType t : allMovieTypes) {
        const QStringList names = box.canonicalEpisodeNames(t);
        for (const QString &n : names)
            (void)numericKey(n);
        // The cap keeps a huge episode count from using up the fuzzer's time. A count of 3 tries
        // episodes -1 to 4, and a count of 500 stops at 41.
        const int last = std::min(count, 40) + 1;
        for (int ep = -1; ep <= last; ++ep) {
            const QList<MovieInfo> entries = box.episodeEntries(t, ep);
            (void)box.getAllQualities(t, ep);
            (void)box.getAllQualityCodes(t, ep);
            (void)box.getName(t, ep);
            // Starts below zero to cover a negative preference as well as ordinary ones.
            for (int pref = -1; pref <= 4; ++pref)
                (void)box.getDefaultQualityIndex(t, ep, pref);
            // Goes past both ends: with two entries, q runs from -2 to 3.
            for (int q = -2; q <= int(entries.size()) + 1; ++q) {
                (void)box.getEpisodeInfo(t, ep, q);
                (void)box.getLink(t, ep, q);
            }
            // Feeds the entries found back into the reverse lookup and the label builders, which
            // thus meet whatever field values the input produced.
            for (const MovieInfo &e : entries) {
                (void)box.indexOfEpisode(t, e);
                (void)e.episodeLabel(ep + 1);
                (void)qualityLabel(e);
            }
        }
        // Checks a rule in both directions: merging throws std::invalid_argument exactly when
        // there are no groups. Returning normally for an empty list traps, and so does throwing
        // for a list that has groups.
        const QList<QualityInfo> &groups = box.groups(t);
        try {
            const QualityInfo merged = SeriesDownloadBox::mergeEpisodesAcrossQualities(groups);
            if (groups.isEmpty())
                __builtin_trap();
            (void)defaultStreamQualityIndex(merged.episodes(), PlaybackQualityPrefs::all);
        } catch (const std::invalid_argument &) {
            if (!groups.isEmpty())
                __builtin_trap();
        }
    }
}

// The film counterpart of seriesLookups(). With no items the index still runs from -2 to 1, so an
// empty box is tested too.
void filmLookups(const MovieDownloadBox &box)
{
    for (MovieType t : allMovieTypes) {
        (void)box.getQualities(t);
        const int n = int(box.items(t).size());
        for (int i = -2; i <= n + 1; ++i) {
            (void)box.getLink(t, i);
            (void)box.getItemInfo(t, i);
        }
        for (int pref = -1; pref <= 4; ++pref)
            (void)box.getDefaultQualityIndex(t, pref);
    }
}

// Either box may be absent, so each is tested before it is dereferenced. They are checked
// separately, which lets input that fills both reach both sets of lookups.
void details(const PostDetails &d)
{
    (void)d.getTime();
    (void)d.isSeries();
    if (d.moviesDlbox())
        filmLookups(*d.moviesDlbox());
    if (d.seriesDlbox()) {
        for (const Season &s : *d.seriesDlbox())
            seriesLookups(s.items());
    }
}

// Gives the same object to every reader, whatever type it was meant for, so each one meets missing
// and wrongly typed fields.
void records(const QJsonObject &obj)
{
    // The lookups run inside the guard together with the reader, so a JsonError thrown by either
    // is accepted.
    guarded([&] { details(PostDetails::fromJson(obj)); });
    guarded([&] { seriesLookups(Season::fromJson(obj).items()); });
    guarded([&] { filmLookups(MovieDownloadBox::fromJson(obj)); });
    guarded([&] { (void)Post::fromJson(obj).releaseYear(); });
    guarded([&] { PlayStatus::fromJson(obj); });
    guarded([&] { Comment::fromJson(obj); });
    guarded([&] { StartupData::fromJson(obj).withBuildNumber(3); });
    guarded([&] { Plan::fromJson(obj); });
    guarded([&] { PlanDiscountPrice::fromJson(obj); });
    guarded([&] { Gateway::fromJson(obj); });
    guarded([&] { Notification::fromJson(obj); });
    guarded([&] { Department::fromJson(obj); });
    guarded([&] { SearchTaxonomies::fromJson(obj); });
    guarded([&] { AuthResponse::fromJson(obj); });
    guarded([&] { UserData::fromJson(obj); });
    guarded([&] { Dashboard::fromJson(obj); });
    guarded([&] { Device::fromJson(obj); });
    guarded([&] {
        const Request r = Request::fromJson(obj);
        (void)r.linkedPostId();
    });
    guarded([&] {
        // Held in a variable so that the replies stay alive for the whole loop.
        const TicketDetails t = TicketDetails::fromJson(obj);
        for (const auto &reply : t.replies())
            (void)reply.isFromSupport();
    });
    guarded([&] { (void)TicketReply::fromJson(obj).isFromSupport(); });
    guarded([&] { (void)UserList::fromJson(obj).needsThumbnailFetch(); });
}

// Tries one envelope against every result type. HomeSection brings its own converter and NoData
// ignores the result, so those two call envelope() directly; the others use the shared object and
// list converters.
void envelopes(const QJsonObject &env)
{
    envelope<QList<HomeSection>>(env, &HomeSection::createFromJson);
    envelope<NoData>(env, &ignoreResult);
    objectEnvelope<PostDetails>(env);
    objectEnvelope<StartupData>(env);
    objectEnvelope<SearchTaxonomies>(env);
    objectEnvelope<LikeInfo>(env);
    objectEnvelope<AuthResponse>(env);
    objectEnvelope<UserData>(env);
    objectEnvelope<Dashboard>(env);
    objectEnvelope<TicketDetails>(env);
    listEnvelope<Post>(env);
    listEnvelope<PlayStatus>(env);
    listEnvelope<Comment>(env);
    listEnvelope<Plan>(env);
    listEnvelope<PlanDiscountPrice>(env);
    listEnvelope<Gateway>(env);
    listEnvelope<Notification>(env);
    listEnvelope<Department>(env);
    listEnvelope<Device>(env);
    listEnvelope<Request>(env);
    listEnvelope<Ticket>(env);
    listEnvelope<UserList>(env);
    listEnvelope<Genre>(env);
}

} // namespace

// Called by libFuzzer again and again in one process, so nothing is kept between calls. Input that
// is not JSON returns early, and the rest of the work is spent on documents that parse.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // fromRawData() wraps the bytes without copying them, which is fine because the buffer stays
    // valid until this function returns.
    const QJsonDocument doc = QJsonDocument::fromJson(
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size)));
    if (doc.isNull())
        return 0;
    const QJsonValue root = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());

    // As an envelope when it is one, and as the "result" of one in any case.
    if (doc.isObject()) {
        envelopes(doc.object());
        records(doc.object());
        // Reads the inner object directly as well, so an input shaped like a full answer reaches
        // the lookups in records() too.
        const QJsonValue result = doc.object().value(u"result");
        if (result.isObject())
            records(result.toObject());
    }
    // Wrapping the root lets a bare array or object reach the converters without the fuzzer first
    // having to find the envelope's keys.
    envelopes(QJsonObject{{u"status"_qs, true}, {u"message"_qs, u""_qs}, {u"result"_qs, root}});
    if (doc.isArray()) {
        const QJsonArray arr = doc.array();
        // Only the first eight elements are read, which bounds the time spent on a long array.
        for (qsizetype i = 0; i < arr.size() && i < 8; ++i) {
            if (arr.at(i).isObject())
                records(arr.at(i).toObject());
        }
    }
    // Slides over the first 64 bytes in steps of 8, taking at most 24 each time: 20 bytes give
    // pieces of 20, 12 and 4. Since i stays below size, the length is at least 1. Latin-1 maps
    // each byte to one character, so any byte can be used.
    for (qsizetype i = 0; i < std::min<qsizetype>(size, 64); i += 8)
        (void)numericKey(QString::fromLatin1(reinterpret_cast<const char *>(data) + i,
                                             std::min<qsizetype>(24, size - i)));
    return 0;
}
