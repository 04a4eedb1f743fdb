#pragma once
// Document values as QML sees them: maps as QVariantMap, arrays as QVariantList,
// timestamps as QDateTime, null and absent as an invalid QVariant.

#include "docstore/value.h"

#include <QVariant>

namespace zuvek::ui {

QVariant toVariant(const docstore::Value &v);
QVariantMap toVariantMap(const docstore::Map &m);

} // namespace zuvek::ui
