#pragma once
// The company condition of the base form's main dataset: the command the form was given
// (its base), narrowed to the rows of one company by a bound parameter, so that a change of
// company only sets the parameter and reruns the command.
// Threading: plain functions, usable anywhere.
#include "suite/framework/Export.h"

#include <QString>

// The parameter that carries the current company code.
FRAMEWORK_EXPORT extern const char *const kCompanyParam;

// True when the command has a WHERE clause of its own (outside parentheses, quotes and
// comments): a condition appended to it joins with AND.
FRAMEWORK_EXPORT bool hasTopLevelWhere(const QString &command);

// The base with "COD_EMPR = :<kCompanyParam>" appended (after " WHERE ", or " AND " when the
// base has a WHERE of its own). Raises core::Error when the base cannot take a condition at
// its end (it has a top-level GROUP BY, HAVING, ORDER BY, LIMIT or UNION) or already uses
// the parameter's name.
FRAMEWORK_EXPORT QString withCompanyCondition(const QString &base);
