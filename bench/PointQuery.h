#pragma once
// The point query both engines' benchmarks time: the branch-name query of the data module, two
// parameters, re-run through a client dataset with new values on every iteration.
#include "platform/db/ClientDataSet.h"

#include <QStringList>
#include <benchmark/benchmark.h>

namespace bench {

inline const QStringList kBranchNameQuery = {
    QStringLiteral("SELECT cast(EMP_CODI as integer) EMP_CODI"),
    QStringLiteral("      ,cast(ARB_CONT as integer) ARB_CONT"),
    QStringLiteral("      ,ARB_CODI"),
    QStringLiteral("      ,ARB_NOMB"),
    QStringLiteral("      ,TAR_CODI"),
    QStringLiteral("  FROM IC_ARBOL"),
    QStringLiteral("WHERE EMP_CODI = :CODEMPR"),
    QStringLiteral("  AND TAR_CODI = 2"),
    QStringLiteral("  AND ARB_CODI = :ARBCODI"),
};
// The branch codes asked for in turn, of company 5.
inline const char *const kBranchCodes[] = {"01", "02", "03"};

// The timed loop: the query closed, given the next code and opened again, its name read.
inline void repeatBranchNameQuery(benchmark::State &state, db::RemoteServer &server, int company)
{
    db::ClientDataSet query;
    query.setProviderName(QStringLiteral("DtsPIcArbSu"));
    query.setRemoteServer(&server);
    query.setSql(kBranchNameQuery);
    query.paramByName(QStringLiteral("CODEMPR")).setType(db::FieldType::SmallInt);
    query.paramByName(QStringLiteral("ARBCODI")).setType(db::FieldType::String);
    size_t i = 0;
    for (auto _ : state) {
        query.close();
        query.paramByName(QStringLiteral("CODEMPR")).setAsSmallInt(company);
        query.paramByName(QStringLiteral("ARBCODI")).setAsString(QString::fromLatin1(kBranchCodes[i++ % 3]));
        query.open();
        QString name = query.fieldByName(QStringLiteral("ARB_NOMB")).asString();
        benchmark::DoNotOptimize(name);
    }
}

} // namespace bench
