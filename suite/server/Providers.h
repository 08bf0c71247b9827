#pragma once
// The providers the server offers by name: what each reads, and which one stores changes
// into which table. Threading: immutable, shared by all servers of the process.
#include <QString>
#include <vector>

namespace server {

struct ProviderDef {
    QString name;
    QString mainTable;          // empty: the provider only reads
    bool appliesUpdates = false; // true only with a main table
    // The distribution rows: saves also keep the running number and the share rule.
    bool distributionRules = false;
};

const std::vector<ProviderDef> &providerDefinitions();
// By name in any letter case; nullptr when there is none.
const ProviderDef *findProvider(const QString &name);

} // namespace server
