// The deterministic demo catalogue: same seed, same titles, on every machine.
#include "catalogue.h"
#include "crypto.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QVariant>
#include <tuple>

namespace {

// A small xorshift generator that depends on nothing but its seed, so its values repeat from run
// to run. Each call to range, chance or pick takes exactly one draw, and everything that shares
// one Rng shares its sequence: a draw that is added, dropped or moved changes the values that come
// after it.
struct Rng
{
    // The whole state, set by aggregate initialisation. It must not start at zero: shifting and
    // xoring zero gives zero again, so the generator would be stuck there.
    quint64 s;
    quint64 next()
    {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        // The multiplication scrambles the result but is not stored back, so s moves on by the
        // three shifts alone. It wraps modulo 2^64, which is well defined for an unsigned type.
        return s * 2685821657736338717ULL;
    }
    // Needs hi >= lo, because hi - lo + 1 is the divisor and hi == lo - 1 would make it zero. With
    // 80 and 165 there are 86 outcomes, and a remainder of 85 gives 165. Equal bounds still use up
    // a draw.
    int range(int lo, int hi) { return lo + int(next() % quint64(hi - lo + 1)); } // inclusive
    // chance(60) holds for 1 to 60 out of 1 to 100, so 0 can never succeed and 100 always does.
    // The draw is spent either way.
    bool chance(int percent) { return range(1, 100) <= percent; }
    template<typename T>
    const T &pick(const QList<T> &list) { return list[range(0, int(list.size()) - 1)]; }
};

// The English and Persian word lists are parallel: one index picks the same word in both, so a new
// entry has to go to the same place in each pair. With 30 adjectives and 30 nouns there are 900
// combinations, a number that the shuffle in seed and the numbering in generatedTitle both depend
// on, so a changed length renames titles throughout.
const QList<QString> kAdjEn{u"Silent"_qs, u"Hidden"_qs, u"Broken"_qs, u"Golden"_qs, u"Last"_qs, u"Dark"_qs, u"Crimson"_qs, u"Frozen"_qs,
                            u"Distant"_qs, u"Iron"_qs, u"Lost"_qs, u"Burning"_qs, u"Quiet"_qs, u"Wild"_qs, u"Secret"_qs, u"Endless"_qs,
                            u"Northern"_qs, u"Hollow"_qs, u"Bright"_qs, u"Fallen"_qs, u"Velvet"_qs, u"Electric"_qs, u"Paper"_qs,
                            u"Glass"_qs, u"Midnight"_qs, u"Stone"_qs, u"Scarlet"_qs, u"Winter"_qs, u"Summer"_qs, u"Restless"_qs};
const QList<QString> kAdjFa{u"خاموش"_qs, u"پنهان"_qs, u"شکسته"_qs, u"طلایی"_qs, u"آخر"_qs, u"تاریک"_qs, u"سرخ"_qs, u"یخ‌زده"_qs,
                            u"دور"_qs, u"آهنین"_qs, u"گمشده"_qs, u"سوزان"_qs, u"آرام"_qs, u"وحشی"_qs, u"مخفی"_qs, u"بی‌پایان"_qs,
                            u"شمالی"_qs, u"تهی"_qs, u"روشن"_qs, u"فروافتاده"_qs, u"مخملی"_qs, u"برقی"_qs, u"کاغذی"_qs,
                            u"شیشه‌ای"_qs, u"نیمه‌شب"_qs, u"سنگی"_qs, u"ارغوانی"_qs, u"زمستانی"_qs, u"تابستانی"_qs, u"بی‌قرار"_qs};
const QList<QString> kNounEn{u"Harbor"_qs, u"River"_qs, u"Empire"_qs, u"Garden"_qs, u"Signal"_qs, u"Horizon"_qs, u"Kingdom"_qs,
                             u"Mirror"_qs, u"Road"_qs, u"City"_qs, u"Forest"_qs, u"Ocean"_qs, u"Orchard"_qs, u"Station"_qs,
                             u"Promise"_qs, u"Frontier"_qs, u"Tower"_qs, u"Island"_qs, u"Shadow"_qs, u"Letter"_qs, u"Engine"_qs,
                             u"Valley"_qs, u"Circle"_qs, u"Witness"_qs, u"Voyage"_qs, u"Lantern"_qs, u"Bridge"_qs, u"Archive"_qs,
                             u"Compass"_qs, u"Desert"_qs};
const QList<QString> kNounFa{u"بندر"_qs, u"رود"_qs, u"امپراتوری"_qs, u"باغ"_qs, u"سیگنال"_qs, u"افق"_qs, u"پادشاهی"_qs,
                             u"آینه"_qs, u"جاده"_qs, u"شهر"_qs, u"جنگل"_qs, u"اقیانوس"_qs, u"باغستان"_qs, u"ایستگاه"_qs,
                             u"وعده"_qs, u"مرز"_qs, u"برج"_qs, u"جزیره"_qs, u"سایه"_qs, u"نامه"_qs, u"موتور"_qs,
                             u"دره"_qs, u"دایره"_qs, u"شاهد"_qs, u"سفر"_qs, u"فانوس"_qs, u"پل"_qs, u"بایگانی"_qs,
                             u"قطب‌نما"_qs, u"بیابان"_qs};
const QList<QString> kFirst{u"Adrian"_qs, u"Bella"_qs, u"Caleb"_qs, u"Dana"_qs, u"Elias"_qs, u"Farah"_qs, u"Gideon"_qs, u"Hana"_qs,
                            u"Ivan"_qs, u"Jasmine"_qs, u"Kian"_qs, u"Leila"_qs, u"Milo"_qs, u"Nora"_qs, u"Omid"_qs, u"Parisa"_qs,
                            u"Quinn"_qs, u"Reza"_qs, u"Sara"_qs, u"Tomas"_qs, u"Uma"_qs, u"Victor"_qs, u"Wren"_qs, u"Yara"_qs, u"Zane"_qs};
const QList<QString> kLast{u"Archer"_qs, u"Bennett"_qs, u"Castillo"_qs, u"Darvish"_qs, u"Ellison"_qs, u"Farahani"_qs, u"Grant"_qs,
                           u"Holloway"_qs, u"Irani"_qs, u"Jensen"_qs, u"Kazemi"_qs, u"Lindqvist"_qs, u"Moradi"_qs, u"Novak"_qs,
                           u"Okafor"_qs, u"Pereira"_qs, u"Quade"_qs, u"Rostami"_qs, u"Sutherland"_qs, u"Tehrani"_qs};
// What a long summary adds to its title's plot (drawing nothing, so the other values stay).
const QString kLongPlotTail = u" سال‌ها بعد، وقتی همه چیز آرام به نظر می‌رسد، نامه‌ای بی‌امضا از گذشته می‌رسد و قهرمان"
                              " داستان را به شهری برمی‌گرداند که روزی از آن گریخته بود. آنجا دوستان قدیمی چهره‌ی دیگری"
                              " نشان می‌دهند، رازهای خانوادگی یکی پس از دیگری سر باز می‌کنند و هر تصمیم بهایی سنگین دارد."
                              " در میانه‌ی این کشمکش، او باید میان وفاداری به کسانی که دوستشان دارد و حقیقتی که می‌تواند"
                              " همه چیز را ویران کند یکی را برگزیند؛ انتخابی که سرنوشت همه‌ی آن‌ها را برای همیشه دگرگون"
                              " خواهد کرد و پایانی را رقم می‌زند که هیچ‌کس انتظارش را نداشت."_qs;

// Each plot holds one %1, which takes the Persian title. Adding a plot costs no extra draw, but it
// changes which plot a given draw lands on.
const QList<QString> kPlots{
    u"%1 داستان مردی است که پس از سال‌ها به شهر کودکی‌اش بازمی‌گردد و با رازی روبه‌رو می‌شود که همه از آن می‌ترسند."_qs,
    u"در %1، گروهی از دوستان قدیمی برای نجات یکدیگر در سفری خطرناک همراه می‌شوند."_qs,
    u"%1 روایت زنی جسور است که برای کشف حقیقت ناپدید شدن برادرش، قوانین را زیر پا می‌گذارد."_qs,
    u"وقتی یک سیگنال ناشناخته از اعماق فضا می‌رسد، تیمی از دانشمندان در %1 باید تصمیمی سرنوشت‌ساز بگیرند."_qs,
    u"%1 نگاهی طنزآمیز به زندگی خانواده‌ای پرجمعیت است که ناگهان وارث یک هتل قدیمی می‌شوند."_qs,
    u"کارآگاهی خسته در %1 آخرین پرونده‌اش را دنبال می‌کند؛ پرونده‌ای که به گذشته خودش گره خورده است."_qs,
    u"در دنیای %1، دو پادشاهی رقیب برای به دست آوردن منبعی افسانه‌ای وارد جنگ می‌شوند."_qs,
    u"%1 قصه عشقی است که میان دو شهر و دو زمان مختلف جریان دارد."_qs,
};
// Reference lists; identifiers count from 1 in list order.
const QList<QPair<QString, QString>> kGenres{
    {u"اکشن"_qs, u"action"_qs},         {u"درام"_qs, u"drama"_qs},       {u"کمدی"_qs, u"comedy"_qs},
    {u"ترسناک"_qs, u"horror"_qs},       {u"علمی تخیلی"_qs, u"sci-fi"_qs}, {u"جنایی"_qs, u"crime"_qs},
    {u"هیجان انگیز"_qs, u"thriller"_qs}, {u"عاشقانه"_qs, u"romance"_qs},  {u"ماجراجویی"_qs, u"adventure"_qs},
    {u"فانتزی"_qs, u"fantasy"_qs},      {u"معمایی"_qs, u"mystery"_qs},   {u"تاریخی"_qs, u"history"_qs},
    {u"جنگی"_qs, u"war"_qs},            {u"خانوادگی"_qs, u"family"_qs},  {u"مستند"_qs, u"documentary"_qs},
    {u"بیوگرافی"_qs, u"biography"_qs},  {u"ورزشی"_qs, u"sport"_qs},      {u"انیمیشن"_qs, u"animation"_qs},
    {u"انیمه"_qs, u"anime"_qs},         {u"موزیکال"_qs, u"musical"_qs},
};
// The order is relied on by number: languageOf tests countries 3 to 6, anime is pinned to 4
// (Japan), and a home section asks for 5 (South Korea). New countries belong at the end.
const QList<QPair<QString, QString>> kCountries{
    {u"آمریکا"_qs, u"usa"_qs},   {u"انگلیس"_qs, u"uk"_qs},      {u"فرانسه"_qs, u"france"_qs}, {u"ژاپن"_qs, u"japan"_qs},
    {u"کره جنوبی"_qs, u"south-korea"_qs}, {u"ایران"_qs, u"iran"_qs}, {u"آلمان"_qs, u"germany"_qs},
    {u"ایتالیا"_qs, u"italy"_qs}, {u"اسپانیا"_qs, u"spain"_qs}, {u"هند"_qs, u"india"_qs}, {u"کانادا"_qs, u"canada"_qs},
};
// languageOf returns positions in this list counted from 1: 1 is English, 2 Persian, 3 French, 4
// Japanese and 5 Korean.
const QStringList kLanguages{u"انگلیسی"_qs, u"فارسی"_qs, u"فرانسوی"_qs, u"ژاپنی"_qs, u"کره‌ای"_qs, u"آلمانی"_qs, u"اسپانیایی"_qs, u"هندی"_qs};
const QStringList kAgeRates{u"G"_qs, u"PG"_qs, u"PG-13"_qs, u"R"_qs, u"NC-17"_qs, u"TV-MA"_qs};
const QStringList kNetworks{u"Northwind"_qs, u"Aurora Pictures"_qs, u"BlueLake TV"_qs, u"Cinemara"_qs, u"Pardis Studio"_qs};
const QStringList kKinds{u"movies"_qs, u"series"_qs, u"animations"_qs, u"anime"_qs};

// One encoding that a file can come in. The code doubles as the file name in the links, and height
// is what seasonGroups tests when it decides which group gets an irregular shape.
struct Quality
{
    QString quality, main, code, encoder;
    int height;
    // The base size of a whole film in bytes. Films add up to 300 MB to it, while an episode
    // starts from a quarter of it.
    qint64 movieBytes;
};
// Callers choose entries by index (0 and 1 are 1080p, 2 and 3 are 720p, 4 is 480p), so inserting
// or reordering rows silently changes which files titles have. Shifting by 20 turns megabytes into
// bytes: 700LL << 20 is 700 MB.
const QList<Quality> kQualities{
    {u"1080p WEB-DL"_qs, u"1080p x265"_qs, u"1080p-x265"_qs, u"PSA"_qs, 1080, 1900LL << 20},
    {u"1080p BluRay"_qs, u"1080p x264"_qs, u"1080p-x264"_qs, u"RARBG"_qs, 1080, 2600LL << 20},
    {u"720p BluRay"_qs, u"720p x264"_qs, u"720p-x264"_qs, u"YTS"_qs, 720, 1100LL << 20},
    {u"720p WEB-DL"_qs, u"720p x265"_qs, u"720p-x265"_qs, u"PSA"_qs, 720, 700LL << 20},
    {u"480p WEB-DL"_qs, u"480p x264"_qs, u"480p-x264"_qs, u""_qs, 480, 420LL << 20},
};

// Uses binary units and switches to GB at exactly 1024 MB. 1300 MB becomes "1.27 GB" with two
// decimals, while 565 MB stays "565 MB".
QString sizeText(qint64 bytes)
{
    if (bytes >= 1024LL * 1024 * 1024)
        return QString::number(double(bytes) / (1024.0 * 1024 * 1024), 'f', 2) + u" GB"_qs;
    // Integer division drops the part of a megabyte that is left over, so anything below 1 MB
    // reads "0 MB".
    return QString::number(bytes / (1024 * 1024)) + u" MB"_qs;
}

// The label a version type carries in its files and groups. The types "native" and "screen" have
// none and get a null string, which still becomes a JSON string, so the key stays present with an
// empty text.
QString subtitleTypes(const QString &type)
{
    if (type == u"dubbed")
        return u"دوبله فارسی استودیو آوا"_qs;
    if (type == u"subtitle")
        return u"زیرنویس چسبیده فارسی"_qs;
    return QString();
}

// Builds the file list of a film for one version type, in the order of qualityIdx, taking one draw
// per file for its size. The cut flag changes nothing but a folder in the link. The dubbed 1080p
// x265 file of film 1002 would be @MEDIA@/media/movies/1002/dubbed/1080p-x265.mkv; the @MEDIA@
// marker is left in the text for whoever serves it.
QJsonArray movieList(int postId, const QString &type, const QList<int> &qualityIdx, Rng &rng, bool cut = false)
{
    QJsonArray list;
    // The entries of qualityIdx must be valid positions in kQualities, as the lookup does no check
    // of its own.
    for (int qi : qualityIdx) {
        const Quality &q = kQualities[qi];
        list.append(QJsonObject{
            {u"name"_qs, q.quality + u" "_qs + (type == u"dubbed" ? u"دوبله"_qs : type == u"subtitle" ? u"زیرنویس"_qs : u"اصلی"_qs)},
            {u"link"_qs, u"@MEDIA@/media/%1/%2/%3/%4.mkv"_qs.arg(cut ? u"cut"_qs : u"movies"_qs).arg(postId).arg(type, q.code)},
            {u"quality"_qs, q.quality},
            {u"main_quality"_qs, q.main},
            {u"quality_code"_qs, q.code},
            {u"subtitle_types"_qs, subtitleTypes(type)},
            {u"encoder"_qs, q.encoder},
            {u"size"_qs, sizeText(q.movieBytes + rng.range(0, 300) * (1LL << 20))},
        });
    }
    return list;
}

// A season's quality groups for one version type, with the irregular shapes some titles carry.
QJsonArray seasonGroups(int postId, int season, int episodes, const QString &type, const QList<int> &qualityIdx,
                        const QStringList &quirks, Rng &rng)
{
    // One group per quality, each with its own episode list. Quirks are matched by name, so the
    // strings tested here must be spelled exactly as seed writes them.
    QJsonArray groups;
    for (int gi = 0; gi < qualityIdx.size(); ++gi) {
        const Quality &q = kQualities[qualityIdx[gi]];
        QJsonArray eps;
        for (int e = 1; e <= episodes; ++e) {
            // Leaves a hole before the last episode rather than a shorter list: with 8 episodes in
            // season 1, the 720p groups go from 6 straight to 8. Skipping also saves the size draw
            // of that episode, so the later sizes of this title differ from those of a complete
            // one.
            if (quirks.contains(u"missing-episode"_qs) && season == 1 && q.height == 720 && e == episodes - 1)
                continue; // this quality group lacks one episode
            QString name = QString::number(e);
            // Acts on the 480p group alone, so the same episode still has its number in the other
            // qualities.
            if (quirks.contains(u"unnamed-episodes"_qs) && q.height == 480)
                name.clear();
            // Only the first group gets the spaces, so " 3 " in one quality has to be matched with
            // "3" in the next.
            if (quirks.contains(u"padded-names"_qs) && gi == 0)
                name = u" "_qs + name + u" "_qs;
            QString link = u"@MEDIA@/media/series/%1/s%2/e%3/%4/%5.mkv"_qs.arg(postId).arg(season).arg(e).arg(type, q.code);
            // The entry stays in the list with its name and details; just its link is empty.
            // Episode 2 exists in every season, as callers ask for at least four.
            if (quirks.contains(u"empty-link"_qs) && q.height == 1080 && e == 2)
                link.clear();
            QJsonObject ep{{u"name"_qs, name}, {u"link"_qs, link}};
            // A sparse episode keeps its name and link alone, and its details can be read from the
            // enclosing group. No size is drawn for it.
            if (!quirks.contains(u"sparse-episodes"_qs)) {
                ep.insert(u"quality"_qs, q.quality);
                ep.insert(u"main_quality"_qs, q.main);
                ep.insert(u"quality_code"_qs, q.code);
                ep.insert(u"subtitle_types"_qs, subtitleTypes(type));
                ep.insert(u"encoder"_qs, q.encoder);
                // A quarter of the film size plus up to 90 MB. For the 1900 MB entry that gives
                // 475 to 565 MB.
                ep.insert(u"size"_qs, sizeText(q.movieBytes / 4 + rng.range(0, 90) * (1LL << 20)));
            }
            eps.append(ep);
        }
        // The group's size is worked out from the base size and the nominal episode count, not
        // added up from the episodes: 475 MB times 8 is 3800 MB, shown as "3.71 GB". It therefore
        // stays the same when an episode was left out above.
        groups.append(QJsonObject{
            {u"quality"_qs, q.quality},
            {u"quality_code"_qs, q.code},
            {u"main_quality"_qs, q.main},
            {u"encoders"_qs, q.encoder},
            {u"subtitle_types"_qs, subtitleTypes(type)},
            {u"size"_qs, sizeText(q.movieBytes / 4 * episodes)},
            {u"episodes"_qs, eps},
        });
    }
    return groups;
}

// Turns a value into the text stored in the database. A QJsonDocument holds an array or an object,
// so null is written by hand. Callers must pass one of these three kinds: a plain number or string
// would go through toObject and come out as an empty object.
QByteArray compact(const QJsonValue &v)
{
    if (v.isNull())
        return "null";
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

// Gives for example [3,7,12], and [] for an empty list, so a title whose years were cleared still
// stores a valid JSON array.
QByteArray jsonInts(const QList<int> &list)
{
    QJsonArray a;
    for (int v : list)
        a.append(v);
    return compact(a);
}

QByteArray jsonTexts(const QStringList &list)
{
    return compact(QJsonArray::fromStringList(list));
}

// The fixed moment that the dates of titles and comments are counted from. Using the clock here
// would give the same catalogue different dates on each run.
QDateTime seedBase()
{
    return QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
}

// Maps a country's number to a language's number, both counted from 1. The four tested countries
// besides the default are Japan, South Korea, Iran (language 2) and France; the rest get 1,
// English.
int languageOf(int country)
{
    return country == 4 ? 4 : country == 5 ? 5 : country == 6 ? 2 : country == 3 ? 3 : 1;
}

// Replaces each decimal digit with the Persian one by its offset from U+06F0, so 12 becomes ۱۲.
// The number must not be negative, because a minus sign has a digitValue of -1 and would turn into
// an unrelated character.
QString persianNumber(int n)
{
    QString out = QString::number(n);
    for (QChar &c : out)
        c = QChar(0x06F0 + c.digitValue());
    return out;
}

// An edge on every title whose number leaves `at` when divided by `every`.
struct Spread
{
    int every;
    int at;
    QString edge;
};

// Rules are tested independently, so one title can collect several edges, in the order of the
// rules. Each r.every must be non-zero.
QStringList spreadEdges(int n, const QList<Spread> &rules)
{
    QStringList edges;
    for (const Spread &r : rules)
        if (n % r.every == r.at)
            edges << r.edge;
    return edges;
}

// The edges of what the screens show, on known seeded titles: a few next to each other
// (1061–1073, for the home page's picks) and a few spread over the listings.
QStringList seededEdges(int n)
{
    // The keys are positions counted from 0, so 60 stands for title 1061. The table is built once,
    // on the first call.
    static const QHash<int, QStringList> picked{
        {60, {u"empty-summary"_qs, u"no-years"_qs}},
        {61, {u"no-years"_qs}},
        {62, {u"no-rate"_qs}},
        {63, {u"no-images"_qs}},
        {64, {u"missing-images"_qs}},
        {65, {u"broken-images"_qs}},
        {66, {u"empty-summary"_qs}},
        {67, {u"no-title"_qs}},
        {68, {u"no-fa-title"_qs}},
        {69, {u"unknown-genre"_qs}},
        {70, {u"no-backdrop"_qs}},
        {71, {u"no-rate"_qs, u"no-years"_qs}},
        {72, {u"long-titles"_qs}},
    };
    // The first hundred titles take their edges from the table alone, and value gives an empty
    // list for those not in it. That keeps the rules below from adding edges among them. The first
    // rule starts to act at 106, since 106 % 31 is 13.
    if (n < 100)
        return picked.value(n);
    return spreadEdges(n, {{31, 13, u"no-years"_qs}, {37, 19, u"no-rate"_qs}, {41, 23, u"empty-summary"_qs}, {43, 29, u"no-images"_qs},
                           {59, 7, u"missing-images"_qs}, {61, 17, u"broken-images"_qs}, {47, 31, u"unknown-genre"_qs}, {53, 17, u"no-backdrop"_qs}});
}

// The same for the generated titles (i counts from 0).
QStringList generatedEdges(int i)
{
    // There is no hand-picked block here, so the rules act from the start: i = 7 loses its years
    // and i = 11 its rating. The periods and the remainders differ from the seeded ones, and the
    // cleared summary goes by the name "null-summary".
    return spreadEdges(i, {{53, 7, u"no-years"_qs}, {59, 11, u"no-rate"_qs}, {61, 13, u"null-summary"_qs}, {67, 17, u"no-images"_qs},
                           {71, 19, u"missing-images"_qs}, {73, 23, u"broken-images"_qs}, {79, 29, u"unknown-genre"_qs}, {83, 31, u"no-backdrop"_qs}});
}

// Applies the edges that change the title's values; the picture edges act when it is served.
void applyEdges(PostRow &p, const QStringList &edges)
{
    // The two names have the same effect on the value. They differ only as names, which the caller
    // keeps in the title's quirks.
    if (edges.contains(u"empty-summary"_qs) || edges.contains(u"null-summary"_qs))
        p.summary.clear();
    if (edges.contains(u"no-years"_qs))
        p.years.clear();
    // A title without a rating loses its vote count too, so the two stay consistent.
    if (edges.contains(u"no-rate"_qs)) {
        p.imdb = 0;
        p.imdbVotes = 0;
    }
    if (edges.contains(u"no-title"_qs))
        p.title.clear();
    if (edges.contains(u"no-fa-title"_qs))
        p.faTitle.clear();
    // The unknown genre is put in front of the real ones, which stay in the list behind it.
    if (edges.contains(u"unknown-genre"_qs))
        p.genres.prepend(Catalogue::kUnknownGenre);
    if (edges.contains(u"long-titles"_qs)) {
        p.title += u" and the Long Road Home Through the Valley of Forgotten Lanterns"_qs;
        p.faTitle += u" و جاده طولانی بازگشت از دره فانوس‌های فراموش‌شده"_qs;
    }
}

// Runs from top to bottom, one statement per entry, with an index after the table it covers. There
// is no IF NOT EXISTS, so the target must not hold these tables yet. The rows for posts are
// inserted by position: the order of its 30 columns has to match the bindings in seed. Lists such
// as years, genres, actors and quirks are kept as JSON in a single column.
const char *kSchema[] = {
    "CREATE TABLE genres(id INTEGER PRIMARY KEY, name TEXT NOT NULL, slug TEXT NOT NULL)",
    "CREATE TABLE countries(id INTEGER PRIMARY KEY, name TEXT NOT NULL, slug TEXT NOT NULL)",
    "CREATE TABLE languages(id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    "CREATE TABLE age_rates(id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    "CREATE TABLE networks(id INTEGER PRIMARY KEY, name TEXT NOT NULL)",
    "CREATE TABLE people(id INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL)",
    "CREATE TABLE posts(id INTEGER PRIMARY KEY, title TEXT, fa_title TEXT, kind TEXT, is_series INTEGER, years TEXT, imdb REAL,"
    " imdb_votes INTEGER, has_dubbed INTEGER, has_subtitle INTEGER, summary TEXT, genres TEXT, countries TEXT, languages TEXT,"
    " network INTEGER, age_rate INTEGER, time INTEGER, free INTEGER, mini_serial INTEGER, broadcast TEXT, created_at INTEGER,"
    " modified_at INTEGER, views INTEGER, likes INTEGER, dislikes INTEGER, actors TEXT, directors TEXT, dlbox TEXT,"
    " dlbox_types TEXT, quirks TEXT)",
    "CREATE TABLE users(id INTEGER PRIMARY KEY, username TEXT UNIQUE NOT NULL, email TEXT UNIQUE, phone TEXT UNIQUE,"
    " password TEXT, first_name TEXT DEFAULT '', last_name TEXT DEFAULT '', nickname TEXT DEFAULT '', city TEXT DEFAULT '',"
    " description TEXT DEFAULT '', avatar TEXT DEFAULT '', vip_start INTEGER DEFAULT 0, vip_until INTEGER DEFAULT 0,"
    " max_devices INTEGER DEFAULT 3, created_at INTEGER, google_sub TEXT)",
    "CREATE TABLE sessions(id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, api_key TEXT UNIQUE NOT NULL, device_name TEXT,"
    " device_type TEXT, state TEXT NOT NULL, created_at INTEGER, last_seen INTEGER)",
    "CREATE TABLE comments(id INTEGER PRIMARY KEY, post_id INTEGER NOT NULL, parent_id INTEGER DEFAULT 0, user_id INTEGER,"
    " author TEXT, content TEXT, likes INTEGER DEFAULT 0, dislikes INTEGER DEFAULT 0, has_spoil INTEGER DEFAULT 0,"
    " created_at INTEGER)",
    "CREATE INDEX comments_post ON comments(post_id, created_at)",
    "CREATE TABLE post_votes(user_id INTEGER, post_id INTEGER, action TEXT, PRIMARY KEY(user_id, post_id))",
    "CREATE TABLE watchlist(user_id INTEGER, post_id INTEGER, created_at INTEGER, PRIMARY KEY(user_id, post_id))",
    "CREATE TABLE watch_status(user_id INTEGER, post_id INTEGER, status TEXT, season_id INTEGER, episode_id INTEGER,"
    " updated_at INTEGER, PRIMARY KEY(user_id, post_id))",
    "CREATE TABLE play_status(user_id INTEGER, post_id INTEGER, season_id INTEGER, episode_id INTEGER, position INTEGER,"
    " duration INTEGER, updated_at INTEGER, PRIMARY KEY(user_id, post_id))",
    "CREATE TABLE lists(id INTEGER PRIMARY KEY, user_id INTEGER, title TEXT, content TEXT, created_at INTEGER)",
    "CREATE TABLE list_items(list_id INTEGER, post_id INTEGER, created_at INTEGER, PRIMARY KEY(list_id, post_id))",
    "CREATE TABLE requests(id INTEGER PRIMARY KEY, user_id INTEGER, title TEXT, release TEXT, type TEXT, status TEXT,"
    " message TEXT, post_id TEXT, created_at INTEGER)",
    "CREATE TABLE departments(id INTEGER PRIMARY KEY, kind TEXT, name TEXT)",
    "CREATE TABLE tickets(id INTEGER PRIMARY KEY, user_id INTEGER, kind TEXT, title TEXT, department INTEGER,"
    " status_name TEXT, post_id INTEGER, created_at INTEGER, updated_at INTEGER)",
    "CREATE TABLE ticket_replies(id INTEGER PRIMARY KEY, ticket_id INTEGER, type TEXT, name TEXT, content TEXT,"
    " created_at INTEGER, date_key TEXT DEFAULT 'created_at')",
    "CREATE TABLE notifications(id INTEGER PRIMARY KEY, user_id INTEGER, title TEXT, content TEXT, created_at INTEGER)",
    "CREATE TABLE notification_reads(user_id INTEGER, notification_id INTEGER, PRIMARY KEY(user_id, notification_id))",
    "CREATE TABLE plans(id INTEGER PRIMARY KEY, name TEXT, price INTEGER, discount_price INTEGER, days INTEGER,"
    " is_default INTEGER)",
    "CREATE TABLE gateways(id INTEGER PRIMARY KEY, slug TEXT UNIQUE, name TEXT, type TEXT)",
    "CREATE TABLE discounts(code TEXT PRIMARY KEY, percent INTEGER, plan_ids TEXT)",
    "CREATE TABLE payments(token TEXT PRIMARY KEY, user_id INTEGER, plan_id INTEGER, gateway TEXT, discount_code TEXT,"
    " amount INTEGER, status TEXT, created_at INTEGER)",
    "CREATE TABLE home_sections(id INTEGER PRIMARY KEY, position INTEGER, type TEXT, name TEXT, config TEXT)",
    "CREATE TABLE notices(id INTEGER PRIMARY KEY, content TEXT, special_text TEXT)",
};

} // namespace

// Creates the tables and fills them in dependency order: lookups and people first, then titles,
// then what refers to them. Titles and comments come from one Rng with a fixed seed and from
// seedBase, so they are the same each time. Accounts, sessions, tickets and the like are dated
// from the clock, and session keys are random. Because the Rng is shared, an extra draw for one
// title changes the later titles and the comments as well.
void Catalogue::seed(QSqlDatabase &db)
{
    for (const char *sql : kSchema)
        sqlExec(db, QString::fromLatin1(sql));

    Rng rng{0x5EED5EEDULL};
    const QDateTime base = seedBase();
    // Data that has to look current, such as subscriptions and last-seen times, is counted from
    // here instead of from seedBase.
    const qint64 now = QDateTime::currentSecsSinceEpoch();

    for (int i = 0; i < kGenres.size(); ++i)
        sqlExec(db, u"INSERT INTO genres VALUES(?,?,?)"_qs, {i + 1, kGenres[i].first, kGenres[i].second});
    for (int i = 0; i < kCountries.size(); ++i)
        sqlExec(db, u"INSERT INTO countries VALUES(?,?,?)"_qs, {i + 1, kCountries[i].first, kCountries[i].second});
    for (int i = 0; i < kLanguages.size(); ++i)
        sqlExec(db, u"INSERT INTO languages VALUES(?,?)"_qs, {i + 1, kLanguages[i]});
    for (int i = 0; i < kAgeRates.size(); ++i)
        sqlExec(db, u"INSERT INTO age_rates VALUES(?,?)"_qs, {i + 1, kAgeRates[i]});
    for (int i = 0; i < kNetworks.size(); ++i)
        sqlExec(db, u"INSERT INTO networks VALUES(?,?)"_qs, {i + 1, kNetworks[i]});

    // People: 200 actors and 40 directors with distinct names.
    QList<int> actorIds, directorIds;
    {
        // Identifiers follow n, so actors are 1 to 200 and directors 201 to 240. generatedTitle
        // draws from these ranges as plain numbers and must be changed together with this loop.
        int id = 1;
        for (int n = 0; n < 240; ++n) {
            const QString name = kFirst[(n * 7) % kFirst.size()] + u" "_qs + kLast[(n * 3 + n / kFirst.size()) % kLast.size()];
            const QString type = n < 200 ? u"actor"_qs : u"director"_qs;
            sqlExec(db, u"INSERT INTO people VALUES(?,?,?)"_qs, {id, name, type});
            (n < 200 ? actorIds : directorIds).append(id);
            ++id;
        }
    }

    // Titles.
    QList<int> combos;
    // One number stands for an adjective and noun pair. Shuffling the 900 numbers and taking them
    // from the front gives the seeded titles distinct names without checking for repeats.
    for (int i = 0; i < kAdjEn.size() * kNounEn.size(); ++i)
        combos.append(i);
    // A Fisher-Yates shuffle: each position from the end swaps with one at or below it. It takes
    // one draw per step, so the length of the word lists also decides which draws the titles start
    // with.
    for (qsizetype i = combos.size() - 1; i > 0; --i)
        combos.swapItemsAt(i, rng.range(0, int(i)));
    // Must not exceed the number of combinations, since combos is read at each n below it.
    const int total = kSeededTitles;
    QSqlQuery insert(db);
    insert.prepare(u"INSERT INTO posts VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_qs);
    QList<int> seriesIds;
    for (int n = 0; n < total; ++n) {
        const int id = kFirstId + n;
        const int combo = combos[n];
        // Combination 62 splits into adjective 2 and noun 2, "The Broken Empire". The Persian
        // title uses the same two indexes with the noun first.
        const int a = combo / kNounEn.size();
        const int b = combo % kNounEn.size();
        // The order of the tests matters. A number that leaves 4 when divided by 9 also leaves 1
        // when divided by 3, so testing for series first would leave no animations. So 1 is a
        // series, 4 an animation, 5 an anime, and 31, which fits all three tests, an anime.
        const QString kind = n % 13 == 5 ? u"anime"_qs : n % 9 == 4 ? u"animations"_qs : n % 3 == 1 ? u"series"_qs : u"movies"_qs;
        // Anime has seasons like a series, while animations are treated as films.
        const bool series = kind == u"series" || kind == u"anime";
        QString title = u"The "_qs + kAdjEn[a] + u" "_qs + kNounEn[b];
        QString faTitle = kNounFa[b] + u" "_qs + kAdjFa[a];
        const int year = 1985 + rng.range(0, 40);
        QList<int> years{year};
        // The chance is drawn for series alone, so the kind of a title influences how many draws
        // it takes. The second year is capped: 2024 plus 3 is stored as 2025.
        if (series && rng.chance(60))
            years.append(qMin(2025, year + rng.range(1, 4)));
        const double imdb = rng.range(48, 92) / 10.0;
        QList<int> g;
        // 18 and 19 are the positions of animation and anime in kGenres. The loop below draws from
        // 1 to 17, so these two come from the title's kind and not from chance.
        if (kind == u"animations")
            g.append(18);
        if (kind == u"anime")
            g.append(19);
        // Draws again on a repeat, so the number of draws varies from title to title but stays the
        // same from run to run. An animation or anime needs two more genres, other titles three.
        while (g.size() < 3) {
            const int genre = rng.range(1, 17);
            if (!g.contains(genre))
                g.append(genre);
        }
        const int country = kind == u"anime" ? 4 : rng.range(1, int(kCountries.size()));
        const int language = languageOf(country);
        QList<int> actors;
        while (actors.size() < 5) {
            const int actor = actorIds[rng.range(0, int(actorIds.size()) - 1)];
            if (!actors.contains(actor))
                actors.append(actor);
        }
        const QList<int> directors{directorIds[rng.range(0, int(directorIds.size()) - 1)]};
        const bool hasDubbed = rng.chance(45);
        // The chance comes first so that its draw is spent whatever hasDubbed is; swapping the
        // operands would skip it for titles without dubbing. The second half guarantees that a
        // title has at least one of the two versions.
        const bool hasSubtitle = rng.chance(85) || !hasDubbed;
        QStringList quirks;
        // Irregular shapes, each on a few known titles.
        if (n % 50 == 7)
            quirks << u"rate-number"_qs;
        if (n % 40 == 11)
            quirks << u"no-summary"_qs;
        if (series) {
            // The number of series seen before this one, so these quirks follow the order among
            // series and not n. The remainders by 17 are all different, which gives a title at
            // most one of those five; the tests by 41 and 29 can add to it.
            const int s = int(seriesIds.size());
            if (s % 17 == 0)
                quirks << u"missing-episode"_qs;
            if (s % 17 == 3)
                quirks << u"unnamed-episodes"_qs;
            if (s % 17 == 6)
                quirks << u"padded-names"_qs;
            if (s % 17 == 9)
                quirks << u"empty-link"_qs;
            if (s % 17 == 12)
                quirks << u"sparse-episodes"_qs;
            if (s % 41 == 20)
                quirks << u"season-without-items"_qs;
            if (s % 29 == 14)
                quirks << u"null-watch-season"_qs;
            seriesIds.append(id);
        } else {
            // These fixed numbers, 30, 33 and 36, work because the kind rule above makes them
            // films. If that rule changes so that one of them becomes a series, its quirk
            // disappears without notice.
            if (n == 30)
                quirks << u"no-dlbox"_qs;
            if (n == 33)
                quirks << u"empty-dlbox"_qs;
            if (n == 36)
                quirks << u"cut-stream"_qs; // every file of this film stops a few seconds in
        }

        // Filled in the same order for each title, as it decides the order of the size draws
        // below. The flags and the two chances together make up the versions a title offers.
        QStringList types;
        if (hasDubbed)
            types << u"dubbed"_qs;
        if (hasSubtitle)
            types << u"subtitle"_qs;
        if (rng.chance(25))
            types << u"native"_qs;
        // Only films from 2024 on can have this version, and only they spend the draw.
        if (!series && year >= 2024 && rng.chance(60))
            types << u"screen"_qs;

        // Takes one of three shapes: null, an object keyed by version type for a film, or an array
        // of seasons for a series. Whoever reads the column has to tell them apart.
        QJsonValue dlbox;
        int runtime = 0;
        if (!series) {
            runtime = rng.range(80, 165) * 60;
            if (quirks.contains(u"no-dlbox"_qs)) {
                dlbox = QJsonValue::Null;
                // Clears the types as well, so that dlbox_types does not promise versions which
                // the box lacks. The empty box below does the same.
                types.clear();
            } else {
                // All four keys are present from the start, so a version the film does not have is
                // an empty array and not a missing key.
                QJsonObject box{{u"dubbed"_qs, QJsonArray()}, {u"subtitle"_qs, QJsonArray()}, {u"native"_qs, QJsonArray()},
                                {u"screen"_qs, QJsonArray()}};
                if (quirks.contains(u"empty-dlbox"_qs)) {
                    types.clear();
                } else {
                    for (const QString &t : types) {
                        // A "screen" version comes in 480p alone and a "native" one in 1080p x264
                        // and 720p x264; dubbed and subtitled films have all five qualities.
                        QList<int> q = t == u"screen" ? QList<int>{4} : QList<int>{0, 1, 2, 3, 4};
                        if (t == u"native")
                            q = {1, 2};
                        box.insert(t, movieList(id, t, q, rng, quirks.contains(u"cut-stream"_qs)));
                    }
                }
                dlbox = box;
            }
        } else {
            // For a series this is the length of one episode. Both branches draw minutes and store
            // seconds.
            runtime = rng.range(22, 58) * 60;
            QJsonArray seasons;
            const int seasonCount = kind == u"anime" ? rng.range(1, 3) : rng.range(2, 5);
            for (int s = 1; s <= seasonCount; ++s) {
                // Drawn once per season, before the check below, so all versions of a season have
                // the same number of episodes.
                const int episodes = rng.range(6, 10);
                // The last season keeps its name but has no "items" key at all, which is not the
                // same as an empty object.
                if (quirks.contains(u"season-without-items"_qs) && s == seasonCount) {
                    seasons.append(QJsonObject{{u"name"_qs, QString::number(s)}});
                    continue;
                }
                QJsonObject items;
                for (const QString &t : types) {
                    const QList<int> q = t == u"native" ? QList<int>{2} : QList<int>{0, 2, 4};
                    items.insert(t, seasonGroups(id, s, episodes, t, q, quirks, rng));
                }
                seasons.append(QJsonObject{{u"name"_qs, QString::number(s)}, {u"items"_qs, items}});
            }
            dlbox = seasons;
        }

        // The values as drawn, then the edges some titles are shown with (drawing nothing, so
        // every other title stays as it was).
        PostRow shown;
        shown.title = title;
        shown.faTitle = faTitle;
        shown.years = years;
        shown.imdb = imdb;
        // Uses the title as drawn, before the edges are applied. A title that loses its Persian
        // name or gets a long one is still named normally in its summary.
        shown.summary = kPlots[rng.range(0, int(kPlots.size()) - 1)].arg(faTitle);
        // Every tenth title (1001, 1011, ...) tells its story at length: a summary of many lines.
        if (n % 10 == 0)
            shown.summary += kLongPlotTail;
        shown.imdbVotes = rng.range(1200, 950000);
        shown.genres = g;
        const QStringList edges = seededEdges(n);
        applyEdges(shown, edges);
        // Edges join the quirks in one column. The picture edges have changed nothing so far and
        // take effect only through this stored list.
        quirks << edges;
        // Titles lie seven hours apart and a higher identifier is newer: the last is 7 hours
        // before seedBase and the first total * 7 hours before it.
        const QDateTime created = seedBase().addSecs(-qint64(total - n) * 3600 * 7);
        // Counts through the columns of posts in the order of the schema. Some bindings below draw
        // their value on the spot, so moving one of these lines both puts values in the wrong
        // columns and changes the draws that follow.
        int v = 0;
        insert.bindValue(v++, id);
        insert.bindValue(v++, shown.title);
        insert.bindValue(v++, shown.faTitle);
        insert.bindValue(v++, kind);
        insert.bindValue(v++, series);
        insert.bindValue(v++, jsonInts(shown.years));
        insert.bindValue(v++, shown.imdb);
        insert.bindValue(v++, shown.imdbVotes);
        insert.bindValue(v++, hasDubbed);
        insert.bindValue(v++, hasSubtitle);
        insert.bindValue(v++, shown.summary);
        insert.bindValue(v++, jsonInts(shown.genres));
        insert.bindValue(v++, jsonInts({country}));
        insert.bindValue(v++, jsonInts({language}));
        insert.bindValue(v++, rng.range(1, int(kNetworks.size())));
        insert.bindValue(v++, rng.range(1, int(kAgeRates.size())));
        insert.bindValue(v++, runtime);
        insert.bindValue(v++, n % 23 == 2);
        insert.bindValue(v++, series && n % 11 == 1);
        // Only a series spends this draw; a film has no broadcast state and gets a null string.
        insert.bindValue(v++, series ? (rng.chance(35) ? u"ongoing"_qs : u"ended"_qs) : QString());
        insert.bindValue(v++, created.toSecsSinceEpoch());
        insert.bindValue(v++, created.addDays(rng.range(0, 200)).toSecsSinceEpoch());
        insert.bindValue(v++, rng.range(100, 250000));
        insert.bindValue(v++, rng.range(0, 4000));
        insert.bindValue(v++, rng.range(0, 900));
        insert.bindValue(v++, jsonInts(actors));
        insert.bindValue(v++, jsonInts(directors));
        insert.bindValue(v++, compact(dlbox));
        insert.bindValue(v++, jsonTexts(types));
        insert.bindValue(v++, jsonTexts(quirks));
        insert.exec();
    }

    // Comments with replies.
    const QStringList commentTexts{
        u"فیلم فوق‌العاده‌ای بود، بازی‌ها واقعا عالی بودند."_qs,
        u"پایانش را اصلا انتظار نداشتم! پیشنهاد می‌کنم حتما ببینید."_qs,
        u"کیفیت دوبله خیلی خوب بود، دست مریزاد."_qs,
        u"به نظرم کمی طولانی بود ولی ارزش دیدن داشت."_qs,
        u"موسیقی متن بی‌نظیر بود."_qs,
        u"فصل دوم را کی منتشر می‌کنید؟"_qs,
        u"زیرنویس در دقیقه ۴۵ کمی جلوتر از صداست."_qs,
        u"در صحنه آخر معلوم می‌شود که برادرش از اول همه چیز را می‌دانست."_qs,
        u"یکی از بهترین کارهای این کارگردان."_qs,
        u"داستان ضعیفی داشت ولی جلوه‌های ویژه خوب بود."_qs,
    };
    const QStringList authors{u"علی رضایی"_qs, u"مریم"_qs, u"sina_k"_qs, u"نگار احمدی"_qs, u"pouya"_qs, u"حسین"_qs, u"Shirin"_qs, u"کاربر ولمورا"_qs};
    QSqlQuery cq(db);
    // The user is fixed to NULL in the statement, so these comments carry just an author name. It
    // also means that the bindings skip that column: position 3 is the author, not the user.
    cq.prepare(u"INSERT INTO comments(id, post_id, parent_id, user_id, author, content, likes, dislikes, has_spoil, created_at)"
               " VALUES(?,?,?,NULL,?,?,?,?,?,?)"_qs);
    // Numbered by hand, so that a reply can refer to its parent without asking the database for
    // the last identifier.
    int commentId = 1;
    for (int n = 0; n < total; ++n) {
        // The literal has to agree with kFirstId, as do the other title numbers written out below;
        // otherwise comments attach to the wrong titles.
        const int postId = 1001 + n;
        const int count = n == 0 ? 27 : rng.range(0, 9);
        QList<int> topLevel;
        for (int c = 0; c < count; ++c) {
            const int textIndex = rng.range(0, int(commentTexts.size()) - 1);
            // A parent is chosen among this title's earlier top-level comments, so replies are one
            // level deep and the first comment is never a reply. While the list is empty, the
            // chance is not drawn.
            const int parent = !topLevel.isEmpty() && rng.chance(30) ? topLevel[rng.range(0, int(topLevel.size()) - 1)] : 0;
            cq.bindValue(0, commentId);
            cq.bindValue(1, postId);
            cq.bindValue(2, parent);
            cq.bindValue(3, authors[rng.range(0, int(authors.size()) - 1)]);
            cq.bindValue(4, commentTexts[textIndex]);
            cq.bindValue(5, rng.range(0, 60));
            cq.bindValue(6, rng.range(0, 12));
            // Text 7, counted from 0, is the one that reveals the ending. Inserting a text before
            // it would move the spoiler mark to another comment.
            cq.bindValue(7, textIndex == 7);
            // Between 5 and 2000 hours before base, plus one minute per comment. With at most 27
            // comments the result stays before base, which leaves the pair added below as the
            // newest.
            cq.bindValue(8, base.addSecs(-qint64(rng.range(1, 400)) * 3600 * 5 + c * 60).toSecsSinceEpoch());
            cq.exec();
            if (parent == 0)
                topLevel.append(commentId);
            ++commentId;
        }
    }
    // The first title's newest comment gives the ending away and has a reply, so that the page
    // shows a hidden spoiler and a reply without scrolling far.
    for (const auto &[parent, author, text, spoil, at] :
         {std::tuple{0, u"نگار احمدی"_qs, commentTexts[7], true, base.addSecs(60)},
          std::tuple{-1, u"sina_k"_qs, u"ای بابا! کاش قبلش هشدار می‌دادی، هنوز ندیده بودم."_qs, false, base.addSecs(120)}}) {
        cq.bindValue(0, commentId);
        cq.bindValue(1, 1001);
        // A parent of -1 stands for the comment inserted just before, so the reply must directly
        // follow the spoiler in the list.
        cq.bindValue(2, parent < 0 ? commentId - 1 : parent);
        cq.bindValue(3, author);
        cq.bindValue(4, text);
        cq.bindValue(5, 14);
        cq.bindValue(6, 2);
        cq.bindValue(7, spoil);
        cq.bindValue(8, at.toSecsSinceEpoch());
        cq.exec();
        ++commentId;
    }

    // Accounts. Passwords are hashed; the demo passwords are listed in README.md.
    const QString demoPassword = u"velmora1234"_qs;
    // The first name also serves as nickname. vipTotal is the length of the subscription in days
    // and vipDaysLeft what remains of it; a total of 0 stores 0 for both dates. With 45 of 90 days
    // left it began 45 days ago. The extra hour on the end date means that counting whole days
    // right after seeding still gives 45 and not 44.
    auto addUser = [&](int id, const QString &username, const QString &email, const QString &phone, const QString &first,
                       const QString &last, int vipDaysLeft, int vipTotal, int maxDevices) {
        sqlExec(db,
                u"INSERT INTO users(id, username, email, phone, password, first_name, last_name, nickname, city, description,"
                " avatar, vip_start, vip_until, max_devices, created_at) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_qs,
                {id, username, email, phone, QString::fromLatin1(crypto::hashPassword(demoPassword)), first, last, first,
                 u"تهران"_qs, u"عاشق فیلم‌های علمی تخیلی"_qs, QString(),
                 vipTotal ? now - qint64(vipTotal - vipDaysLeft) * 86400 : 0, vipTotal ? now + qint64(vipDaysLeft) * 86400 + 3600 : 0,
                 maxDevices, now - 400LL * 86400});
    };
    addUser(1, u"subscriber"_qs, u"subscriber@velmora.test"_qs, u"09120000001"_qs, u"سارا"_qs, u"محمدی"_qs, 45, 90, 3);
    addUser(2, u"guest"_qs, u"guest@velmora.test"_qs, u"09120000002"_qs, u"امید"_qs, u"کریمی"_qs, 0, 0, 3);
    // Allowed two devices, which the two sessions below use up completely.
    addUser(3, u"limited"_qs, u"limited@velmora.test"_qs, u"09120000003"_qs, u"رضا"_qs, u"نادری"_qs, 20, 30, 2);
    // The limited account already has two other devices signed in.
    sqlExec(db, u"INSERT INTO sessions(user_id, api_key, device_name, device_type, state, created_at, last_seen) VALUES"
                " (3, ?, 'Samsung Galaxy A54', 'android', 'active', ?, ?), (3, ?, 'LG Smart TV', 'tv', 'active', ?, ?)"_qs,
            {QString::fromLatin1(crypto::randomToken(24)), now - 86400 * 20, now - 3600,
             QString::fromLatin1(crypto::randomToken(24)), now - 86400 * 9, now - 7200});
    sqlExec(db, u"INSERT INTO sessions(user_id, api_key, device_name, device_type, state, created_at, last_seen) VALUES"
                " (1, ?, 'iPhone 13', 'ios', 'active', ?, ?)"_qs,
            {QString::fromLatin1(crypto::randomToken(24)), now - 86400 * 40, now - 86400});

    // The subscriber's collections.
    for (int i = 0; i < 27; ++i)
        sqlExec(db, u"INSERT INTO watchlist VALUES(1, ?, ?)"_qs, {1001 + i * 7, now - i * 3600});
    const QStringList statuses{u"not_watched"_qs, u"watching"_qs, u"watched"_qs};
    // Statuses take turns, 15 titles each, on 1003 to 1223. The "watching" rows fall on 1008, 1023
    // and so on, whose distance from 1001 leaves 1 when divided by 3, as plain series do. They
    // point at season 1, episode 2, while the others store 0 for both.
    for (int i = 0; i < 45; ++i)
        sqlExec(db, u"INSERT INTO watch_status VALUES(1, ?, ?, ?, ?, ?)"_qs,
                {1003 + i * 5, statuses[i % 3], i % 3 == 1 ? 1 : 0, i % 3 == 1 ? 2 : 0, now - i * 1800});
    for (int i = 0; i < 24; ++i) {
        // Steps of 11 keep the titles distinct, which the primary key on user and title requires.
        // The last is 1255, the highest title number used for the subscriber's collections.
        const int postId = 1002 + i * 11;
        // The same remainder test as in the kind rule decides whether season 1, episode 3 is
        // stored or zeros. The position stays short of the end: 300 of 2700 seconds in the first
        // row, 2531 of 4080 in the last.
        sqlExec(db, u"INSERT INTO play_status VALUES(1, ?, ?, ?, ?, ?, ?)"_qs,
                {postId, (postId - 1001) % 3 == 1 ? 1 : 0, (postId - 1001) % 3 == 1 ? 3 : 0, 300 + i * 97, 2700 + i * 60, now - i * 5400});
    }
    const QList<QPair<QString, QString>> lists{{u"بهترین‌های علمی تخیلی"_qs, u"فیلم‌هایی که باید دوباره ببینم"_qs},
                                               {u"برای آخر هفته"_qs, u"سبک و خانوادگی"_qs},
                                               {u"لیست خالی"_qs, QString()}};
    for (int i = 0; i < lists.size(); ++i) {
        sqlExec(db, u"INSERT INTO lists VALUES(?, 1, ?, ?, ?)"_qs, {i + 1, lists[i].first, lists[i].second, now - (i + 1) * 86400 * 3});
        // The first list gets 6 titles and the second 26, the latter running up to 1236. The test
        // i < 2 keeps the third list empty.
        for (int k = 0; i < 2 && k < 6 + i * 20; ++k)
            sqlExec(db, u"INSERT INTO list_items VALUES(?, ?, ?)"_qs, {i + 1, 1010 + k * 9 + i, now - k * 600});
    }
    // post_id is a text column and holds three different forms here: empty, '1001', and a zero
    // with spaces around it. Code that reads it has to trim and convert.
    sqlExec(db, u"INSERT INTO requests VALUES(1, 1, 'Dune: Part Three', '2026', 'film', 'در انتظار بررسی', '', '', ?),"
                " (2, 1, 'The Silent Harbor', '2019', 'film', 'تایید شده', 'این عنوان به ولمورا اضافه شد.', '1001', ?),"
                " (3, 1, 'Unknown Show', '2011', 'series', 'رد شده', 'متاسفانه نسخه با کیفیتی از این سریال پیدا نشد.', ' 0 ', ?)"_qs,
            {now - 3600, now - 86400 * 6, now - 86400 * 30});
    // The shuffle decides what title 1001 is called, so the name is copied from posts, which must
    // be filled by now.
    sqlExec(db, u"UPDATE requests SET title=(SELECT title FROM posts WHERE id=1001) WHERE id=2"_qs);

    // Departments, tickets and reports.
    const QList<QPair<QString, QString>> departments{
        {u"ticket"_qs, u"پشتیبانی فنی"_qs}, {u"ticket"_qs, u"مالی و اشتراک"_qs}, {u"ticket"_qs, u"پیشنهادات و انتقادات"_qs},
        {u"report"_qs, u"مشکل در پخش"_qs},  {u"report"_qs, u"مشکل زیرنویس"_qs},  {u"report"_qs, u"مشکل دوبله"_qs},
        {u"report"_qs, u"لینک دانلود خراب است"_qs}};
    // Tickets refer to these by position counted from 1: 1 to 3 are for tickets and 4 to 7 for
    // reports. Reordering the list would move existing tickets to other departments.
    for (int i = 0; i < departments.size(); ++i)
        sqlExec(db, u"INSERT INTO departments VALUES(?,?,?)"_qs, {i + 1, departments[i].first, departments[i].second});
    sqlExec(db, u"INSERT INTO tickets VALUES(1, 1, 'ticket', 'پرداخت انجام شد ولی اشتراک فعال نشد', 2, 'پاسخ داده شده', 0, ?, ?),"
                " (2, 1, 'ticket', 'کیفیت پخش پایین است', 1, 'در انتظار پاسخ', 0, ?, ?),"
                " (3, 1, 'ticket', 'پیشنهاد اضافه کردن زیرنویس انگلیسی', 3, 'بسته شده', 0, ?, ?),"
                " (4, 1, 'report', 'The Silent Harbor', 4, 'در حال بررسی', 1001, ?, ?)"_qs,
            {now - 86400 * 5, now - 86400 * 4, now - 7200, now - 7200, now - 86400 * 60, now - 86400 * 58, now - 86400, now - 86400});
    // The type and date_key values are deliberately uneven: a user's reply is 'user' or 'User',
    // staff are 'admin_reply' or 'Support Team', and the date goes by 'created_at', 'date' or
    // 'time'. Readers have to cope with each of them.
    sqlExec(db, u"INSERT INTO ticket_replies(id, ticket_id, type, name, content, created_at, date_key) VALUES"
                " (1, 1, 'user', 'سارا محمدی', 'سلام، مبلغ از حسابم کم شد ولی اشتراک فعال نشده است.', ?, 'created_at'),"
                " (2, 1, 'admin_reply', 'پشتیبانی ولمورا', 'سلام، پرداخت شما بررسی و اشتراک فعال شد. از صبوری شما سپاسگزاریم.', ?, 'created_at'),"
                " (3, 1, 'User', 'سارا محمدی', 'ممنون، درست شد.', ?, 'date'),"
                " (4, 2, 'user', 'سارا محمدی', 'در قسمت‌های جدید کیفیت ۱۰۸۰ بارگذاری نمی‌شود.', ?, 'created_at'),"
                " (5, 3, 'user', 'سارا محمدی', 'لطفا برای سریال‌ها زیرنویس انگلیسی هم قرار دهید.', ?, 'created_at'),"
                " (6, 3, 'Support Team', 'تیم محتوا', 'پیشنهاد شما ثبت شد.', ?, 'time'),"
                " (7, 4, 'user', 'سارا محمدی', 'صدا و تصویر از دقیقه ۲۰ هماهنگ نیستند.', ?, 'created_at')"_qs,
            {now - 86400 * 5, now - 86400 * 4, now - 86400 * 4 + 600, now - 7200, now - 86400 * 60, now - 86400 * 58, now - 86400});

    // Notifications: general ones over several pages and a few for the subscriber.
    for (int i = 0; i < 34; ++i) {
        const QString title = i % 4 == 0 ? u"قسمت جدید منتشر شد"_qs : i % 4 == 1 ? u"فیلم جدید به ولمورا اضافه شد"_qs
                            : i % 4 == 2 ? u"تخفیف ویژه اشتراک"_qs : u"اطلاعیه ولمورا"_qs;
        // The code named in the text is the one added to discounts below with 20 percent, so the
        // two have to change together.
        const QString content = i % 4 == 2 ? u"با کد VELMORA20 بیست درصد تخفیف بگیرید."_qs
                                           : u"اطلاعیه شماره %1: برای دیدن جزئیات وارد صفحه عنوان شوید."_qs.arg(34 - i);
        // A NULL user marks a general notification; i = 3, 10, 17, 24 and 31 go to the subscriber.
        // The square makes the gaps grow with age: the second is about 26 minutes old and the last
        // about 19 days.
        sqlExec(db, u"INSERT INTO notifications(user_id, title, content, created_at) VALUES(?, ?, ?, ?)"_qs,
                {i % 7 == 3 ? QVariant(1) : QVariant(), title, content, now - qint64(i) * i * 1500 - 90});
    }
    // Notifications were inserted without an identifier, so this relies on the new table numbering
    // them from 1 in order. Numbers 11 to 34 are marked as read, which leaves the ten newest
    // unread.
    for (int i = 10; i < 34; ++i)
        sqlExec(db, u"INSERT INTO notification_reads VALUES(1, ?)"_qs, {i + 1});

    // Plans, gateways, discounts.
    sqlExec(db, u"INSERT INTO plans VALUES (1, 'اشتراک یک ماهه', 150000, 0, 30, 0), (2, 'اشتراک سه ماهه', 400000, 360000, 90, 1),"
                " (3, 'اشتراک شش ماهه', 750000, 0, 180, 0), (4, 'اشتراک یک ساله', 1400000, 1200000, 365, 0)"_qs);
    sqlExec(db, u"INSERT INTO gateways VALUES (1, 'velpay', 'درگاه پرداخت ولپی', 'irr'), (2, 'shetab', 'درگاه شتاب', 'irr'),"
                " (3, 'cardpay', 'پرداخت ارزی با کارت', 'usd')"_qs);
    // The third column lists plans by identifier, separated by commas: 'SPRING' names the plans 1
    // and 2.
    sqlExec(db, u"INSERT INTO discounts VALUES ('VELMORA20', 20, ''), ('SPRING', 30, '1,2')"_qs);

    // Home sections, as the editors placed them (the client moves the slider, the notices and the
    // genres to the top). A slider or a list may name its titles in "posts"; a list otherwise
    // shows the first titles of its own listing. "plain" slides and banners come without their
    // extra texts. One section is of a kind the client does not know.
    QSqlQuery actorName(db);
    // Reads the name of the person whose number the "actor" section below uses, so its heading
    // fits its titles. Both places have to keep the same 7. The query stands before its first row
    // until next is called.
    actorName.exec(u"SELECT name FROM people WHERE id=7"_qs);
    actorName.next();
    // The order here becomes the stored position. The settings are JSON text and are uneven in
    // type: taxonomy_id appears as a number, as a number in quotes and as the word "drama". The
    // section listing 1061 to 1073 covers exactly the hand-picked edges of seededEdges, and the
    // slider also includes some of them.
    const QList<std::tuple<QString, QString, QByteArray>> sections{
        {u"slider"_qs, QString(), R"({"posts":[1019,1068,1027,1062,1050,1071,1088,1065],"plain":[1062]})"},
        {u"list"_qs, u"جدیدترین فیلم‌ها"_qs, R"({"post_type":["movies"],"order_by":"date"})"},
        {u"app_notices"_qs, QString(), "{}"},
        {u"list"_qs, u"سریال‌های در حال پخش"_qs, R"({"post_type":["series"],"broadcast_status":["ongoing"],"order_by":"modified"})"},
        {u"single"_qs, QString(), R"({"post":1042})"},
        {u"list"_qs, u"گلچین ولمورا"_qs,
         R"({"posts":[1061,1062,1063,1064,1065,1066,1067,1068,1069,1070,1071,1072,1073],"post_type":["movies","series"],"order_by":"popular"})"},
        {u"genres"_qs, u"ژانرها"_qs, "{}"},
        {u"list"_qs, u"فیلم‌های اکشن"_qs, R"({"taxonomy":"genres","taxonomy_id":1})"},
        {u"coming_soon"_qs, u"به‌زودی"_qs,
         R"({"items":[{"title":"Dune: Part Three","release_date":"2026-12-18"},{"title":"The Silent Harbor 4","release_date":"2026-05-01"}]})"},
        {u"list"_qs, u"دوبله فارسی"_qs, R"({"post_type":["movies","series"],"should_dubbed":true,"dlbox_type":"dubbed"})"},
        {u"list"_qs, u"مینی سریال‌ها"_qs, R"({"post_type":["series"],"mini_serial":true})"},
        {u"single"_qs, QString(), R"({"post":1011})"},
        {u"list"_qs, u"انیمه"_qs, R"({"taxonomy":"genres","taxonomy_id":"19","mini_serial":true})"},
        {u"list"_qs, u"از کره جنوبی"_qs, R"({"taxonomy":"country","taxonomy_id":"5"})"},
        {u"list"_qs, u"تماشای رایگان"_qs, R"({"post_type":["movies","series","animations","anime"],"free":true})"},
        {u"list"_qs, u"به‌زودی در ولمورا"_qs, R"({"post_type":["movies"],"broadcast_status":["upcoming"]})"},
        {u"single"_qs, QString(), R"({"post":1003})"},
        {u"list"_qs, u"برترین‌ها از نگاه IMDb"_qs, R"({"post_type":["movies"],"order_by":"imdb_rate"})"},
        {u"list"_qs, u"با بازی "_qs + actorName.value(0).toString(), R"({"taxonomy":"actor","taxonomy_id":7})"},
        {u"single"_qs, QString(), R"({"post":1068,"plain":true})"},
        {u"list"_qs, u"انیمیشن"_qs, R"({"taxonomy":"genres","taxonomy_id":"0","post_type":["animations"]})"},
        {u"list"_qs, u"سریال‌ها"_qs, R"({"taxonomy":"genres","taxonomy_id":"drama","post_type":["series"]})"},
    };
    // The identifier and the position are both i + 1, so inserting a section in the middle
    // renumbers those after it.
    for (int i = 0; i < sections.size(); ++i)
        sqlExec(db, u"INSERT INTO home_sections VALUES(?,?,?,?,?)"_qs,
                {i + 1, i + 1, std::get<0>(sections[i]), std::get<1>(sections[i]), QString::fromUtf8(std::get<2>(sections[i]))});
    sqlExec(db, u"INSERT INTO notices VALUES (1, 'اشتراک‌های سه ماهه را با ۱۰ درصد تخفیف بیشتر بخرید.', 'پیشنهاد ویژه'),"
                " (2, 'نسخه جدید اپلیکیشن دسکتاپ منتشر شد.', 'جدید')"_qs);
}

// A generated title: made from its identifier alone, older than every seeded title, sequels of
// the seeded names ("The Silent Harbor 2"). Films and series alike carry a few 720p and 480p
// files, made only when the title's details are asked for.
PostRow Catalogue::generatedTitle(int id)
{
    // Counts from 0 at the first identifier after the seeded ones. Smaller identifiers must not be
    // passed in, because a negative i would lead to negative indexes into the word lists.
    const int i = id - (kFirstId + kSeededTitles);
    // Each title has its own generator, seeded from its identifier, so it can be rebuilt at any
    // time and in any order without storing it. The order of draws below is part of the title:
    // moving one changes all generated titles.
    Rng rng{0x6E4E7A7EDULL ^ (quint64(id) * 0x9E3779B97F4A7C15ULL)};
    rng.next();
    PostRow p;
    p.id = id;
    const int combos = int(kAdjEn.size() * kNounEn.size());
    // 37 shares no factor with 900, so the pairs run through all combinations before one returns.
    // For i = 0 the result is 11, "The Silent Ocean 2"; i = 1 gives 48, "The Hidden Shadow 2". At
    // i = 900 the pair 11 comes back, now with the number 3, so names stay distinct. Word lists of
    // another length need a multiplier that suits them.
    const int combo = (i * 37 + 11) % combos;
    const int a = combo / int(kNounEn.size());
    const int b = combo % int(kNounEn.size());
    const int sequel = 2 + i / combos;
    p.kind = i % 13 == 5 ? u"anime"_qs : i % 9 == 4 ? u"animations"_qs : i % 3 == 1 ? u"series"_qs : u"movies"_qs;
    p.series = p.kind == u"series" || p.kind == u"anime";
    p.title = u"The %1 %2 %3"_qs.arg(kAdjEn[a], kNounEn[b]).arg(sequel);
    p.faTitle = u"%1 %2 %3"_qs.arg(kNounFa[b], kAdjFa[a], persianNumber(sequel));
    const int year = rng.range(1950, 2025);
    p.years = {year};
    if (p.series && rng.chance(50))
        p.years.append(qMin(2025, year + rng.range(1, 6)));
    p.imdb = rng.range(35, 94) / 10.0;
    p.imdbVotes = rng.range(150, 600000);
    if (p.kind == u"animations")
        p.genres.append(18);
    if (p.kind == u"anime")
        p.genres.append(19);
    // The genre set by the kind counts towards this number, so an animation with two genres draws
    // just one more.
    const int genreCount = rng.range(2, 3);
    while (p.genres.size() < genreCount) {
        const int genre = rng.range(1, 17);
        if (!p.genres.contains(genre))
            p.genres.append(genre);
    }
    const int country = p.kind == u"anime" ? 4 : rng.range(1, int(kCountries.size()));
    p.countries = {country};
    p.languages = {languageOf(country)};
    p.network = rng.range(1, int(kNetworks.size()));
    p.ageRate = rng.range(1, int(kAgeRates.size()));
    const int actorCount = rng.range(3, 5);
    while (p.actors.size() < actorCount) {
        // The numbers of the actors inserted by seed; the directors below are 201 to 240. They are
        // written out because this function does not read the database.
        const int actor = rng.range(1, 200);
        if (!p.actors.contains(actor))
            p.actors.append(actor);
    }
    p.directors = {rng.range(201, 240)};
    p.hasDubbed = rng.chance(40);
    p.hasSubtitle = rng.chance(85) || !p.hasDubbed;
    if (p.hasDubbed)
        p.dlboxTypes << u"dubbed"_qs;
    if (p.hasSubtitle)
        p.dlboxTypes << u"subtitle"_qs;
    if (rng.chance(20))
        p.dlboxTypes << u"native"_qs;
    p.time = (p.series ? rng.range(20, 60) : rng.range(75, 170)) * 60;
    p.free = i % 29 == 3;
    p.miniSerial = p.series && i % 13 == 2;
    p.broadcast = p.series ? (rng.chance(20) ? u"ongoing"_qs : u"ended"_qs) : QString();
    // Starts where the seeded titles end and goes back five hours per title, so i = 0 is five
    // hours older than the oldest seeded one. The product is computed in 64 bits to leave room for
    // large numbers.
    p.created = seedBase().toSecsSinceEpoch() - (qint64(kSeededTitles) * 7 + qint64(i + 1) * 5) * 3600;
    p.modified = p.created + qint64(rng.range(0, 300)) * 86400;
    p.views = rng.range(10, 90000);
    p.likes = rng.range(0, 1500);
    p.dislikes = rng.range(0, 400);
    p.summary = kPlots[rng.range(0, int(kPlots.size()) - 1)].arg(p.faTitle);
    // applyEdges reads this same list by reference while it changes p, so it must leave p.quirks
    // alone.
    p.quirks = generatedEdges(i);
    applyEdges(p, p.quirks);
    return p;
}

// Builds the files of a generated title in the same shapes as the seeded ones: an object for a
// film, an array of seasons for a series. It needs just the identifier, the series flag and the
// version types.
QJsonValue Catalogue::generatedDownloadBox(const PostRow &p)
{
    // A separate generator with its own constants, so the box does not depend on how many draws
    // generatedTitle made, and the same title gets the same sizes whenever it is asked for.
    Rng rng{0xF11E5ULL ^ (quint64(p.id) * 0xD1B54A32D192ED03ULL)};
    rng.next();
    const QList<int> qualities{2, 4}; // 720p x264, 480p x264
    if (!p.series) {
        QJsonObject box{{u"dubbed"_qs, QJsonArray()}, {u"subtitle"_qs, QJsonArray()}, {u"native"_qs, QJsonArray()}, {u"screen"_qs, QJsonArray()}};
        for (const QString &t : p.dlboxTypes)
            box.insert(t, movieList(p.id, t, t == u"native" ? QList<int>{2} : qualities, rng));
        return box;
    }
    QJsonArray seasons;
    // Seasons and episodes come from the identifier and spend no draw. Title 2000 has 1 + 2 = 3
    // seasons with 5, 6 and 7 episodes; the range is 4 to 8. As the type plays no part, all
    // versions of a season have equally many episodes.
    const int seasonCount = 1 + p.id % 3;
    for (int s = 1; s <= seasonCount; ++s) {
        QJsonObject items;
        // The empty quirk list keeps every episode complete and in its regular form.
        for (const QString &t : p.dlboxTypes)
            items.insert(t, seasonGroups(p.id, s, 4 + (p.id + s) % 5, t, t == u"native" ? QList<int>{2} : qualities, {}, rng));
        seasons.append(QJsonObject{{u"name"_qs, QString::number(s)}, {u"items"_qs, items}});
    }
    return seasons;
}
