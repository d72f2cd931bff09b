#pragma once

// The sections of the home page: a slider, single-title banners, strips of cards, the genres strip
// and the notices. HomeSection::createFromJson reads the list and puts it in display order.

#include "data/remote/model/record_field.h"
#include "post.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

class SliderPost
{
    Q_GADGET
    VELMORA_PROPERTY(Post, post)
    VELMORA_PROPERTY(QString, time)
    VELMORA_PROPERTY(QString, summary)

public:
    bool operator==(const SliderPost &) const = default;

private:
    friend class HomeSection;
};

class SliderSection
{
    Q_GADGET
    VELMORA_FIELD(QList<SliderPost>, posts)

public:
    bool operator==(const SliderSection &) const = default;

private:
    friend class HomeSection;
};

class SinglePost
{
    Q_GADGET
    VELMORA_PROPERTY(Post, post)
    VELMORA_PROPERTY(QString, faPlotMovie)
    VELMORA_PROPERTY(QString, titleMovie)

public:
    bool operator==(const SinglePost &) const = default;

private:
    friend class HomeSection;
};

class SingleSection
{
    Q_GADGET
    VELMORA_PROPERTY(SinglePost, post)

public:
    bool operator==(const SingleSection &) const = default;

private:
    friend class HomeSection;
};

class ListSection
{
    Q_GADGET
public:
    using OptionalText = std::optional<QString>;

private:
    VELMORA_PROPERTY(QString, name)
    VELMORA_FIELD(QList<Post>, posts)
    // Taxonomy of the strip's "view all" listing; none when absent or empty.
    VELMORA_FIELD(OptionalText, taxonomy)
    // Its identifier; none when absent, empty or "0".
    VELMORA_FIELD(OptionalText, taxonomyId)
    VELMORA_PROPERTY(bool, miniSerial)
    VELMORA_FIELD(QStringList, broadcastStatus)
    VELMORA_FIELD(QStringList, postType)
    VELMORA_PROPERTY(QString, dlboxType)
    VELMORA_PROPERTY(QString, orderBy)
    VELMORA_PROPERTY(bool, free)
    VELMORA_PROPERTY(bool, shouldDubbed)

public:
    bool operator==(const ListSection &) const = default;

private:
    friend class HomeSection;
};

class GenresSection
{
    Q_GADGET
    VELMORA_PROPERTY(QString, name)

public:
    bool operator==(const GenresSection &) const = default;

private:
    friend class HomeSection;
};

// The notices section keeps no data.
class NoticesSection
{
    Q_GADGET
public:
    bool operator==(const NoticesSection &) const = default;
};

class HomeSection
{
    Q_GADGET
public:
    enum class Kind { slider, single, list, genres, notices };
    Q_ENUM(Kind)
    using Data = std::variant<SliderSection, SingleSection, ListSection, GenresSection, NoticesSection>;

    // Reads the list of sections (a JSON list of objects, each with a text "type"; unknown types
    // are skipped) and orders it: the slider, the notices and the genres section first (the last of
    // each kind sent, each only if present), then the list and single sections in the order sent.
    static QList<HomeSection> createFromJson(const QJsonValue &value);

    Kind kind() const { return static_cast<Kind>(m_data.index()); }
    const Data &data() const noexcept { return m_data; }
    // The section as one kind; nullptr when it is of another kind.
    const SliderSection *slider() const { return std::get_if<SliderSection>(&m_data); }
    const SingleSection *single() const { return std::get_if<SingleSection>(&m_data); }
    const ListSection *list() const { return std::get_if<ListSection>(&m_data); }
    const GenresSection *genres() const { return std::get_if<GenresSection>(&m_data); }
    const NoticesSection *notices() const { return std::get_if<NoticesSection>(&m_data); }

    bool operator==(const HomeSection &) const = default;

private:
    explicit HomeSection(Data data) : m_data(std::move(data)) {}
    // One section; none for an unknown type.
    static std::optional<HomeSection> fromJson(const QJsonObject &obj);
    static Post parsePost(const QJsonObject &obj);
    static SliderSection readSlider(const QJsonObject &obj);
    static SingleSection readSingle(const QJsonObject &obj);
    static ListSection readList(const QJsonObject &obj);
    static NoticesSection readNotices(const QJsonObject &obj);

    Data m_data;
};
