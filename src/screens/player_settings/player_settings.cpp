/*
 * Keeps the current subtitle style and speed in memory, and passes changes to the repository and
 * to listeners through signals. Speed changes go through setSpeedIndex or, for a rate outside the
 * list, straight to applyRate; subtitle changes go through changeField. The rate is held apart
 * from the speed index, so the two can differ. Each path that emits both signals sends changed
 * first and rateChanged last.
 */
#include "player_settings.h"

#include "repository/app_repository.h"

#include <algorithm>
#include <cmath>

SubDefaults readSubDefaults(const AppRepository &repository)
{
    // The style is filled in here every time, and load relies on that when it dereferences the
    // optional.
    return {SubtitleStyle::fromStored(repository.getSubTextColor(), repository.getSubBgColor(), repository.getSubFont(),
                                      repository.getSubSize(), repository.getSubMargin()),
            repository.getVideoSpeed()};
}

void writeSubDefaults(AppRepository &repository, const SubDefaults &values)
{
    // With no style, the five stored subtitle values stay untouched and just the speed is written.
    if (values.style) {
        repository.setSubTextColor(values.style->textColorIndex);
        repository.setSubBgColor(values.style->bgColorIndex);
        repository.setSubFont(values.style->fontIndex);
        repository.setSubSize(values.style->size);
        repository.setSubMargin(values.style->margin);
    }
    repository.setVideoSpeed(values.speedIndex);
}

PlayerSettings::PlayerSettings(AppRepository *repository, QObject *parent)
    : QObject(parent)
    , m_repository(repository)
{
}

void PlayerSettings::load()
{
    if (!m_repository)
        return;
    const SubDefaults stored = readSubDefaults(*m_repository);
    m_style = *stored.style;
    m_speedIndex = subtitle_rules::clampSpeedIndex(stored.speedIndex);
    // While changed is being delivered, rate() still returns the previous rate; applyRate updates
    // it just before rateChanged.
    Q_EMIT changed();
    applyRate(subtitle_rules::rateAt(m_speedIndex));
}

void PlayerSettings::setSpeedIndex(int index)
{
    // Clamped before it is stored or played: index 9 becomes 4, which is 2.0x.
    m_speedIndex = subtitle_rules::clampSpeedIndex(index);
    if (m_repository)
        writeSubDefaults(*m_repository, {std::nullopt, m_speedIndex});
    Q_EMIT changed();
    applyRate(subtitle_rules::rateAt(m_speedIndex));
}

void PlayerSettings::setRate(double rate)
{
    // 1.5 is found at index 3 and takes the stored path.
    const int index = subtitle_rules::speedIndexOf(rate);
    if (index >= 0) {
        setSpeedIndex(index);
        return;
    }
    // A rate such as 3.0 leaves m_speedIndex alone, so the index shown and any later write still
    // carry the last listed speed. Zero, negative and NaN rates are ignored.
    if (rate > 0)
        applyRate(rate);
}

void PlayerSettings::setTextColorIndex(int index)
{
    changeField(&SubtitleStyle::textColorIndex, index);
}

void PlayerSettings::setBgColorIndex(int index)
{
    changeField(&SubtitleStyle::bgColorIndex, index);
}

void PlayerSettings::setFontIndex(int index)
{
    changeField(&SubtitleStyle::fontIndex, index);
}

void PlayerSettings::setSize(double value)
{
    // Rounding comes before clamping, so the result is a whole number within the range: 71.6 gives
    // 72 and 8.2 gives 10.
    changeField(&SubtitleStyle::size, std::clamp(int(std::lround(value)), SubtitleStyle::minSize, SubtitleStyle::maxSize));
}

void PlayerSettings::setMargin(double value)
{
    changeField(&SubtitleStyle::margin,
                std::clamp(int(std::lround(value)), SubtitleStyle::minMargin, SubtitleStyle::maxMargin));
}

void PlayerSettings::reset()
{
    // A default-built style holds the default values: indexes 0, 2 and 1, size 30 and margin 69.
    // The speed returns to index 1, a rate of 1.0.
    m_style = SubtitleStyle{};
    m_speedIndex = subtitle_rules::defaultSpeedIndex;
    if (m_repository)
        writeSubDefaults(*m_repository, {m_style, m_speedIndex});
    Q_EMIT changed();
    applyRate(subtitle_rules::rateAt(m_speedIndex));
}

void PlayerSettings::changeField(int SubtitleStyle::*field, int value)
{
    // The field pointer lets the five setters share this path. The value is not compared with the
    // old one, so setting the same value again still emits and writes. Indexes arrive unchecked;
    // the drawing functions fall back for unknown ones.
    m_style.*field = value;
    Q_EMIT changed();
    if (m_repository)
        writeSubDefaults(*m_repository, {m_style, m_speedIndex});
}

void PlayerSettings::applyRate(double rate)
{
    m_rate = rate;
    Q_EMIT rateChanged(rate);
}

QStringList PlayerSettings::speedChips()
{
    // A chip's position is its speed index, so the order and count must match
    // subtitle_rules::speeds().
    return {QStringLiteral("0.75x"), QStringLiteral("1.0x"), QStringLiteral("1.25x"), QStringLiteral("1.5x"),
            QStringLiteral("2.0x")};
}

QStringList PlayerSettings::bgColorChips()
{
    // The positions must match the cases in SubtitleStyle::backgroundColor(); the text colour and
    // font chips below depend on textColor() and fontFamily() in the same way.
    return {QStringLiteral("مشکی"), QStringLiteral("تیره کم‌رنگ"), QStringLiteral("بی‌رنگ")};
}

QStringList PlayerSettings::textColorChips()
{
    return {QStringLiteral("سفید"), QStringLiteral("زرد"), QStringLiteral("آبی")};
}

QStringList PlayerSettings::fontChips()
{
    return {QStringLiteral("ایران‌سنس"), QStringLiteral("وزیر متن"), QStringLiteral("دانا")};
}
