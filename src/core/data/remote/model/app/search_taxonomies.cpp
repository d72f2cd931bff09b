/*
 * Turns one JSON object into four lists, one array key for each. All share one entry type, whose
 * reader takes an integer "id" and a text "name".
 */
#include "search_taxonomies.h"

#include "common/json.h"

Taxonomy Taxonomy::fromJson(const QJsonObject &obj)
{
    Taxonomy t;
    t.m_id = json::integer(obj, u"id");
    t.m_name = json::text(obj, u"name");
    return t;
}

SearchTaxonomies SearchTaxonomies::fromJson(const QJsonObject &obj)
{
    SearchTaxonomies s;
    s.m_countries = json::objectList<Taxonomy>(obj, u"countries");
    s.m_languages = json::objectList<Taxonomy>(obj, u"languages");
    s.m_ageRates = json::objectList<Taxonomy>(obj, u"age_rates");
    s.m_networks = json::objectList<Taxonomy>(obj, u"networks");
    return s;
}
