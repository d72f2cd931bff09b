/*
 * Builds the player's display strings: track names, playback times, cleaned titles and two fixed
 * Persian messages. The functions keep no state beyond constant tables built on first use, and
 * none calls another. A track name is settled by the first rule that fits, so the order of the
 * checks decides the result.
 */
#include "player_texts.h"

#include <QHash>
#include <QStringList>

namespace player_texts {

QString trackName(const QString &title, const QString &lang, const QString &id)
{
    const QString t = title.trimmed();
    // A title holding this phrase is returned as it is, before the marker and language checks, so
    // it gets no suffix.
    if (!t.isEmpty() && t.contains(QStringLiteral("زیرنویس افزوده")))
        return t;
    static const QStringList markers{
        QStringLiteral("gapfilm"), QStringLiteral("alphamedia"), QStringLiteral("alpha media"), QStringLiteral("soren"),
        QStringLiteral("qualima"), QStringLiteral("namava"),     QStringLiteral("filimo"),      QStringLiteral("fimnet"),
        QStringLiteral("avaje"),   QStringLiteral("glory"),      QStringLiteral("moasese"),     QStringLiteral("filmnet"),
        QStringLiteral("irib"),    QStringLiteral("dubbed")};
    // The markers are lower case, so the title is lowered for the comparison, while the returned
    // name keeps its own capitals. A marker may stand anywhere and outranks lang: "Filimo Dub"
    // with lang "en" becomes "Filimo Dub - فارسی".
    const QString lower = t.toLower();
    for (const QString &m : markers) {
        if (!t.isEmpty() && lower.contains(m))
            return t + QStringLiteral(" - فارسی");
    }
    static const QHash<QString, QString> names{
        {QStringLiteral("fa"), QStringLiteral("فارسی")},        {QStringLiteral("per"), QStringLiteral("فارسی")},
        {QStringLiteral("und"), QStringLiteral("زبان اصلی")},   {QStringLiteral("en"), QStringLiteral("انگلیسی")},
        {QStringLiteral("mul"), QStringLiteral("انگلیسی")},     {QStringLiteral("ar"), QStringLiteral("عربی")},
        {QStringLiteral("ara"), QStringLiteral("عربی")},        {QStringLiteral("ko"), QStringLiteral("کره‌ای")},
        {QStringLiteral("kor"), QStringLiteral("کره‌ای")},      {QStringLiteral("ja"), QStringLiteral("ژاپنی")},
        {QStringLiteral("jpn"), QStringLiteral("ژاپنی")},       {QStringLiteral("es"), QStringLiteral("اسپانیایی")},
        {QStringLiteral("spa"), QStringLiteral("اسپانیایی")},   {QStringLiteral("fr"), QStringLiteral("فرانسوی")},
        {QStringLiteral("fre"), QStringLiteral("فرانسوی")},     {QStringLiteral("de"), QStringLiteral("آلمانی")},
        {QStringLiteral("ger"), QStringLiteral("آلمانی")},      {QStringLiteral("nl"), QStringLiteral("هلندی")},
        {QStringLiteral("dut"), QStringLiteral("هلندی")},       {QStringLiteral("tr"), QStringLiteral("ترکی")},
        {QStringLiteral("tur"), QStringLiteral("ترکی")},        {QStringLiteral("ta"), QStringLiteral("تمیل")},
        {QStringLiteral("tam"), QStringLiteral("تمیل")},        {QStringLiteral("ru"), QStringLiteral("روسی")},
        {QStringLiteral("rus"), QStringLiteral("روسی")}};
    // The keys are lower case, hence toLower(). A code the table lacks gives an empty string,
    // which is what sends an untitled track to its id at the end.
    const QString language = names.value(lang.toLower());
    if (!t.isEmpty())
        return t + QStringLiteral(" - ") + language;
    return language.isEmpty() ? id : language;
}

QString formatTime(qint64 ms)
{
    // Division and remainder keep the sign, so a negative time would otherwise put minus signs
    // inside the fields.
    if (ms < 0)
        return QStringLiteral("00:00");
    // Milliseconds are cut off, not rounded: 59999 gives "00:59". For 3725000 the total is 3725,
    // so hours are 1, minutes 62 % 60 = 2 and seconds 5, giving "1:02:05".
    const qint64 total = ms / 1000;
    const qint64 hours = total / 3600;
    const qint64 minutes = (total / 60) % 60;
    const qint64 seconds = total % 60;
    const QString mmss = QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + mmss : mmss;
}

QString clearTitle(const QString &title)
{
    static const QString persian = QStringLiteral("اآبپتثجچحخدذرزژسشصضطظعغفقکگلمنوهیئ");
    QString out;
    // Whatever is not in the letter string stays, including digits, punctuation and inner spaces.
    // "فیلم Dune 2" becomes " Dune 2", and the second trim removes the space the Persian word left
    // behind.
    for (QChar c : title.trimmed()) {
        if (!persian.contains(c))
            out.append(c);
    }
    return out.trimmed();
}

QString noLinkMessage()
{
    return QStringLiteral("فایلی برای پخش این ویدئو پیدا نشد.");
}

QString streamErrorMessage()
{
    return QStringLiteral("پخش این ویدئو با خطا متوقف شد. لطفاً دوباره تلاش کنید.");
}

} // namespace player_texts
