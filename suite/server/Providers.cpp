#include "suite/server/Providers.h"

#include <QHash>

namespace server {

namespace {
ProviderDef reader(const char *name)
{
    return {QString::fromLatin1(name), QString(), false};
}

ProviderDef writer(const char *name, const char *table)
{
    return {QString::fromLatin1(name), QString::fromLatin1(table), true};
}

ProviderDef distributionWriter(const char *name, const char *table)
{
    ProviderDef def = writer(name, table);
    def.distributionRules = true;
    return def;
}

std::vector<ProviderDef> buildDefinitions()
{
    return {
        // The distribution rows and the lookups of the screen.
        distributionWriter("DtsPNmDiZem", "NM_DIZEM"),
        reader("DtsPIcArbSu"),
        reader("DtsPIcArbPr"),
        reader("DtsPIcArbAr"),
        reader("DtsPIcArbolSucu"),
        reader("DtsPArbolProy"),
        reader("DtsPArbolArea"),
        reader("DtsPBiEmple"),
        reader("DtsPNmContr"),
        reader("DtsPGnTerce"),
        reader("DtsPGnCcost"),
        reader("DtsPNmParic"),
        reader("DtsPNmAcdis"),
        // Texts built at run time: running number, share sum, capture-dialog lookups.
        reader("DtsPTemporal"),
        // The framework's own: company row, a user's companies, errors, notes.
        reader("DtsPGnEmpre"),
        reader("DtsPGnUempr"),
        reader("DtsPError"),
        writer("DtsPNotas", "GN_NOTAS"),
    };
}
} // namespace

const std::vector<ProviderDef> &providerDefinitions()
{
    static const std::vector<ProviderDef> all = buildDefinitions();
    return all;
}

const ProviderDef *findProvider(const QString &name)
{
    // Clients send the names as the definitions spell them: look that up first.
    static const QHash<QString, const ProviderDef *> byName = [] {
        QHash<QString, const ProviderDef *> map;
        for (const ProviderDef &p : providerDefinitions())
            map.insert(p.name, &p);
        return map;
    }();
    if (const ProviderDef *exact = byName.value(name))
        return exact;
    for (const ProviderDef &p : providerDefinitions())
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

} // namespace server
