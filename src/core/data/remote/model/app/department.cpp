/*
 * Builds a department from its JSON object; the identifier's key is upper-case "ID".
 */
#include "department.h"

#include "common/json.h"

Department Department::fromJson(const QJsonObject &obj)
{
    Department d;
    d.m_id = json::requiredStrictNumericText(obj, u"ID");
    d.m_name = json::text(obj, u"name");
    return d;
}
