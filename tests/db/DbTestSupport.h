#pragma once
// Small builders shared by the data layer's tests: a packet of a few distribution-like
// rows, an event recorder, and an in-test application server.
#include "platform/db/DataSet.h"
#include "platform/db/RemoteServer.h"
#include "platform/core/Error.h"
#include "tests/support/Errors.h"

#include <QDateTime>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace dbtest {

// Four rows; NRO_CONT is fixed-length text of 12 (held without its blanks), NOMBRE plain text.
inline db::RowSet sampleRows()
{
    db::RowSet rs;
    rs.columns = {{QStringLiteral("COD_EMPR"), db::FieldType::SmallInt, 0},
                  {QStringLiteral("NRO_CONT"), db::FieldType::FixedChar, 12},
                  {QStringLiteral("NOMBRE"), db::FieldType::String, 20},
                  {QStringLiteral("DIS_PORC"), db::FieldType::Float, 0},
                  {QStringLiteral("ACT_HORA"), db::FieldType::DateTime, 0}};
    const QDateTime t(QDate(2024, 3, 1), QTime(8, 30));
    rs.rows = {{1, QStringLiteral("C1"), QStringLiteral("Ana"), 60.0, t},
               {1, QStringLiteral("C2"), QStringLiteral("gar"), 40.0, t},
               {2, QStringLiteral("AB"), QStringLiteral("García"), 10.5, t},
               {2, QStringLiteral("ab"), QStringLiteral("Garza"), QVariant(), QVariant()}};
    return rs;
}

inline std::string text(const QString &s)
{
    return s.toStdString();
}

using testsupport::errorOf;

inline const char *stateName(db::DataSetState s)
{
    switch (s) {
    case db::DataSetState::Inactive: return "inactive";
    case db::DataSetState::Browse: return "browse";
    case db::DataSetState::Edit: return "edit";
    case db::DataSetState::Insert: return "insert";
    case db::DataSetState::CalcFields: return "calc";
    }
    return "?";
}

// Records "event@state" for every dataset event but the calculated-fields one.
struct EventLog {
    std::vector<std::string> names;

    void attach(db::DataSet &ds)
    {
        const auto rec = [this](const char *name) {
            return [this, name](db::DataSet &d) { names.push_back(std::string(name) + "@" + stateName(d.state())); };
        };
        ds.beforeOpen = rec("beforeOpen");
        ds.afterOpen = rec("afterOpen");
        ds.beforeClose = rec("beforeClose");
        ds.afterClose = rec("afterClose");
        ds.beforeInsert = rec("beforeInsert");
        ds.afterInsert = rec("afterInsert");
        ds.onNewRecord = rec("onNewRecord");
        ds.beforeEdit = rec("beforeEdit");
        ds.afterEdit = rec("afterEdit");
        ds.beforePost = rec("beforePost");
        ds.afterPost = rec("afterPost");
        ds.beforeCancel = rec("beforeCancel");
        ds.afterCancel = rec("afterCancel");
        ds.beforeDelete = rec("beforeDelete");
        ds.afterDelete = rec("afterDelete");
        ds.beforeScroll = rec("beforeScroll");
        ds.afterScroll = rec("afterScroll");
    }
};

// The application server as a client dataset sees it: hands out one packet, records what
// it was asked, and refuses updates while refuse is set.
class FakeServer : public db::RemoteServer {
public:
    db::RowSet packet = sampleRows();
    QString refuse; // the server's text for a refused apply; empty: accept
    QStringList opened; // "provider|command"
    std::vector<QVariantList> paramValues;
    std::vector<db::Delta> applied;

    db::ColumnStore open(const QString &provider, const QString &commandText, const db::Params &params) override
    {
        opened << provider + u'|' + commandText;
        QVariantList values;
        for (const db::Param &p : params)
            values << p.value();
        paramValues.push_back(values);
        return packet;
    }
    // What the server puts in place of a value sent: {column, value} of every row it stores.
    std::optional<std::pair<size_t, QVariant>> gives;

    db::StoredRows applyUpdates(const QString &, const db::Delta &delta) override
    {
        if (!refuse.isEmpty())
            throw core::ServerError(refuse);
        applied.push_back(delta);
        db::StoredRows stored;
        for (const db::Change &change : delta.changes) {
            db::Row row = change.current;
            if (gives && !row.empty())
                row[gives->first] = gives->second;
            stored.push_back(std::move(row));
        }
        return stored;
    }
    QVariant call(const QString &method, QVariantList &) override
    {
        throw core::ServerError(QStringLiteral("Unknown method %1").arg(method));
    }
};

} // namespace dbtest
