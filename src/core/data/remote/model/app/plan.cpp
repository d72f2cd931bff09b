/*
 * Builds plans and discounted prices from JSON objects. A plan reads its prices as integers but
 * its length as numeric text, so the readers are not interchangeable even within one record.
 */
#include "plan.h"

#include "common/json.h"

Plan Plan::fromJson(const QJsonObject &obj)
{
    Plan p;
    p.m_id = json::integer(obj, u"id");
    p.m_name = json::text(obj, u"name");
    p.m_price = json::integer(obj, u"price");
    p.m_discountPrice = json::integer(obj, u"discount_price");
    p.m_iconUrl = json::text(obj, u"icon_url");
    p.m_days = json::numericText(obj, u"time");
    p.m_isDefault = json::boolean(obj, u"is_default");
    return p;
}

PlanDiscountPrice PlanDiscountPrice::fromJson(const QJsonObject &obj)
{
    PlanDiscountPrice d;
    d.m_id = json::lenientInt(obj, u"id");
    d.m_price = json::lenientInt(obj, u"price");
    return d;
}
