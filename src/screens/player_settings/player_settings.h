#pragma once

// The player's subtitle style and speed, read from the preferences when the player opens and
// written as the user changes them (settings panel, speed menu). The player's controller owns one
// and binds the rate; the settings panel and the subtitle layer read its properties.
//
// What is written: a subtitle value changed writes all five subtitle values and the current speed
// index; a speed from the list writes the speed index alone; a rate outside the list is set
// without being stored; reset writes the six defaults. Loading writes nothing, so a stored value
// outside its range stays as it was (it is clamped when read).

#include "subtitle_style.h"

#include <QColor>
#include <QObject>
#include <QStringList>
#include <optional>

class AppRepository;

// The six stored values as the player's state holder reads and writes them.
struct SubDefaults
{
    // Absent when only the speed is written.
    std::optional<SubtitleStyle> style;
    int speedIndex = subtitle_rules::defaultSpeedIndex;
};
SubDefaults readSubDefaults(const AppRepository &repository);
void writeSubDefaults(AppRepository &repository, const SubDefaults &values);

class PlayerSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int speedIndex READ speedIndex NOTIFY changed)
    Q_PROPERTY(double rate READ rate NOTIFY rateChanged)
    Q_PROPERTY(int textColorIndex READ textColorIndex NOTIFY changed)
    Q_PROPERTY(int bgColorIndex READ bgColorIndex NOTIFY changed)
    Q_PROPERTY(int fontIndex READ fontIndex NOTIFY changed)
    Q_PROPERTY(int size READ size NOTIFY changed)
    Q_PROPERTY(int margin READ margin NOTIFY changed)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY changed)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    Q_PROPERTY(double fontPixelSize READ fontPixelSize NOTIFY changed)
    // The panel's chips and slider ranges.
    Q_PROPERTY(QStringList speedChips READ speedChips CONSTANT)
    Q_PROPERTY(QStringList bgColorChips READ bgColorChips CONSTANT)
    Q_PROPERTY(QStringList textColorChips READ textColorChips CONSTANT)
    Q_PROPERTY(QStringList fontChips READ fontChips CONSTANT)
    Q_PROPERTY(int minSize READ minSize CONSTANT)
    Q_PROPERTY(int maxSize READ maxSize CONSTANT)
    Q_PROPERTY(int minMargin READ minMargin CONSTANT)
    Q_PROPERTY(int maxMargin READ maxMargin CONSTANT)

public:
    // Without a repository nothing is read or written (the defaults are shown).
    explicit PlayerSettings(AppRepository *repository, QObject *parent = nullptr);

    // Reads the six preferences and applies them; the rate becomes the stored speed's.
    Q_INVOKABLE void load();
    // A speed chip, or a row of the speed menu that is in the list.
    Q_INVOKABLE void setSpeedIndex(int index);
    // A rate of the speed menu: stored when the list holds it, else only set.
    Q_INVOKABLE void setRate(double rate);
    Q_INVOKABLE void setTextColorIndex(int index);
    Q_INVOKABLE void setBgColorIndex(int index);
    Q_INVOKABLE void setFontIndex(int index);
    // Slider values, rounded and clamped into the slider's range.
    Q_INVOKABLE void setSize(double value);
    Q_INVOKABLE void setMargin(double value);
    Q_INVOKABLE void reset();

    // The subtitle layer's rules (subtitle_rules), for its view.
    Q_INVOKABLE static QStringList displayLines(const QString &lines) { return subtitle_rules::displayLines(lines); }
    Q_INVOKABLE static double textScale(double width, double height) { return subtitle_rules::textScale(width, height); }
    Q_INVOKABLE double bottomDistance(bool controlsVisible, bool locked) const
    {
        return subtitle_rules::bottomDistance(m_style.margin, controlsVisible, locked);
    }

    const SubtitleStyle &style() const { return m_style; }
    int speedIndex() const { return m_speedIndex; }
    double rate() const { return m_rate; }
    int textColorIndex() const { return m_style.textColorIndex; }
    int bgColorIndex() const { return m_style.bgColorIndex; }
    int fontIndex() const { return m_style.fontIndex; }
    int size() const { return m_style.size; }
    int margin() const { return m_style.margin; }
    QColor textColor() const { return m_style.textColor(); }
    QColor backgroundColor() const { return m_style.backgroundColor(); }
    QString fontFamily() const { return m_style.fontFamily(); }
    double fontPixelSize() const { return m_style.fontPixelSize(); }
    static QStringList speedChips();
    static QStringList bgColorChips();
    static QStringList textColorChips();
    static QStringList fontChips();
    static int minSize() { return SubtitleStyle::minSize; }
    static int maxSize() { return SubtitleStyle::maxSize; }
    static int minMargin() { return SubtitleStyle::minMargin; }
    static int maxMargin() { return SubtitleStyle::maxMargin; }

Q_SIGNALS:
    void changed();
    // The rate the player must play at.
    void rateChanged(double rate);

private:
    // One subtitle value changed: shown at once, then the five values and the speed index written.
    void changeField(int SubtitleStyle::*field, int value);
    void applyRate(double rate);

    AppRepository *m_repository;
    SubtitleStyle m_style;
    int m_speedIndex = subtitle_rules::defaultSpeedIndex;
    double m_rate = 1.0;
};
