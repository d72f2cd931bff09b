/*
 * Uses one identifier-and-name record for all four filter lists, each type being filled by its
 * static fromJson.
 */
#pragma once

// The lists of the search filters.

#include "data/remote/model/record_field.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class Taxonomy
{
    Q_GADGET
    VELMORA_PROPERTY(qint64, id)
    VELMORA_PROPERTY(QString, name)

public:
    static Taxonomy fromJson(const QJsonObject &obj);

    // The lists of SearchTaxonomies rely on this for their own comparison.
    bool operator==(const Taxonomy &) const = default;
};

class SearchTaxonomies
{
    Q_GADGET
    VELMORA_FIELD(QList<Taxonomy>, countries)
    VELMORA_FIELD(QList<Taxonomy>, languages)
    VELMORA_FIELD(QList<Taxonomy>, ageRates)
    VELMORA_FIELD(QList<Taxonomy>, networks)

public:
    static SearchTaxonomies fromJson(const QJsonObject &obj);

    // Order counts: the same entries in another order compare unequal.
    bool operator==(const SearchTaxonomies &) const = default;
};
