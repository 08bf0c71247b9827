// The data module's datasets as it declares them: each one's name, provider and command, the
// types of its parameters, and its fields with their sizes, labels and key and required
// marks. The rules that run on them are in DNmDiZem.cpp.
#include "store/DNmDiZem.h"
#include "store/Utf8.h"
#include "platform/db/DataSet.h"

#include <initializer_list>

namespace {

using db::FieldKind;
using db::FieldType;

// The name must be one that the command itself uses after a colon, since define looks the
// parameter up in the dataset by it.
struct ParamDef {
    const char *name;
    FieldType type;
};

// Filled by position, so the member order is part of the tables below: {"ARB_CSUC",
// FieldType::FixedChar, 15, "Sucursal", true, true} is a labelled 15-character field, required and
// in the key. A shorter list such as {"EMP_CODI", FieldType::SmallInt} leaves the rest at their
// defaults: size 0, no label, neither mark.
struct FieldDef {
    const char *name;
    FieldType type;
    int size = 0;
    const char *label = nullptr; // UTF-8; none: the field's name
    bool required = false;
    bool key = false; // part of the row's key as the provider declares it
};

using store::utf8;

QStringList lines(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << utf8(text);
    return list;
}

// Name, provider and command of a dataset, with its parameters typed; the command is set
// first because setting it rebuilds the parameters from the names in it.
void define(SClientDataSet &dataSet, const char *name, const char *provider, const QStringList &command,
            std::initializer_list<ParamDef> params, const char *mainTable = "")
{
    dataSet.setName(utf8(name));
    dataSet.setProviderName(utf8(provider));
    dataSet.setSMainTable(utf8(mainTable));
    dataSet.setSAuditFields(false);
    dataSet.setCompany(0);
    dataSet.setSql(command);
    // Parameters left out of the list keep whatever type they have after setSql; QryNmAcdis relies
    // on that by passing an empty list.
    for (const ParamDef &p : params)
        dataSet.paramByName(utf8(p.name)).setType(p.type);
}

// The returned reference lets the caller go on setting up the same field, as buildDistribution
// does for its lookup field. Required and key are written whether true or false, so the definition
// decides both marks.
db::Field &addField(SClientDataSet &dataSet, const FieldDef &def, FieldKind kind = FieldKind::Data)
{
    db::Field &field = dataSet.addField(utf8(def.name), def.type, def.size, kind);
    if (def.label)
        field.setDisplayLabel(utf8(def.label));
    field.setRequired(def.required);
    field.setProviderKey(def.key);
    return field;
}

// Takes the default kind, so these are plain data fields; a lookup or calculated field has to go
// through addField with its kind.
void addFields(SClientDataSet &dataSet, std::initializer_list<FieldDef> defs)
{
    for (const FieldDef &def : defs)
        addField(dataSet, def);
}

// The columns of IC_ARBOL as the module reads them.
void addNodeFields(SClientDataSet &dataSet)
{
    // The three node lists share this declaration. Their SELECT * already brings the other columns
    // of the table, so declaring one more needs no change to the command.
    addFields(dataSet, {{"EMP_CODI", FieldType::SmallInt},
                        {"ARB_CONT", FieldType::Integer},
                        {"ARB_CODI", FieldType::FixedChar, 15},
                        {"ARB_NOMB", FieldType::FixedChar, 255},
                        {"TAR_CODI", FieldType::SmallInt}});
}

// One node of a kind by its code; the branch lookup casts the company code too.
QStringList nodeLookupCommand(const char *firstLine, const char *kindLine)
{
    // The caller's second line has to start with AND, because it lands between the company and
    // code conditions. The kind is needed as well as the code: without it, a branch and a project
    // with the same code would both come back.
    return lines({firstLine,
                  "      ,cast(ARB_CONT as integer) ARB_CONT",
                  "      ,ARB_CODI",
                  "      ,ARB_NOMB",
                  "      ,TAR_CODI",
                  "  FROM IC_ARBOL",
                  "WHERE EMP_CODI = :CODEMPR",
                  kindLine,
                  "  AND ARB_CODI = :ARBCODI"});
}

QStringList nodeListCommand(const char *kindLine)
{
    // With no condition on the code, the result is every node of the kind in that company, in
    // whatever order the server returns them, as there is no ORDER BY.
    return lines({"SELECT * FROM IC_ARBOL", "WHERE EMP_CODI = :CODEMPR", kindLine});
}

} // namespace

void TDtmNmDiZem::buildDistribution()
{
    define(QryNmDiZem, "QryNmDiZem", "DtsPNmDiZem", lines({"SELECT * FROM NM_DIZEM"}), {}, "NM_DIZEM");
    // Each tree node takes two fields, the consecutive and the code. Both are required, but the
    // key is made of the codes, together with company, person, contract and cost centre. COD_CCOS
    // is in the key without being required, so these marks let a row leave it empty. COD_EMPL is a
    // Float, which holds whole numbers exactly up to 2^53.
    addFields(QryNmDiZem, {
        {"ACT_USUA", FieldType::FixedChar, 8, "Usuario"},
        {"ACT_HORA", FieldType::DateTime, 0, "Fecha"},
        {"ACT_ESTA", FieldType::FixedChar, 1, "Operación"},
        {"COD_EMPR", FieldType::SmallInt, 0, "Empresa", false, true},
        {"COD_EMPL", FieldType::Float, 0, "Identificación", false, true},
        {"NRO_CONT", FieldType::FixedChar, 12, "Nro. Contrato", false, true},
        {"ARB_SUCU", FieldType::Integer, 0, "Consecutivo Sucursal", true},
        {"ARB_CSUC", FieldType::FixedChar, 15, "Sucursal", true, true},
        {"ARB_PROY", FieldType::Integer, 0, "Consecutivo Proyecto", true},
        {"ARB_CPRO", FieldType::FixedChar, 15, "Proyecto", true, true},
        {"ARB_AREA", FieldType::Integer, 0, "Consecutivo Area", true},
        {"ARB_CARE", FieldType::FixedChar, 15, "Area", true, true},
        {"DIS_PORC", FieldType::Float, 0, "Proporción", true},
        {"TIP_TERC", FieldType::FixedChar, 1, "Tipo"},
        {"COD_CCOS", FieldType::SmallInt, 0, "Centro de Costo", false, true},
        {"RMT_DISE", FieldType::Integer, 0, "Consecutivo"},
        {"NRO_PRES", FieldType::FixedChar, 20, "Nro. Presupuesto"},
        {"DIS_FIJA", FieldType::FixedChar, 1, "Distribución Fija"},
        {"FEC_INIC", FieldType::DateTime, 0, "Fecha inicial proceso"},
        {"FEC_FINA", FieldType::DateTime, 0, "Fecha final proceso"},
    });
    // The process period comes from elsewhere: nothing here writes it.
    QryNmDiZem.fieldByName(QStringLiteral("FEC_INIC")).setReadOnly(true);
    QryNmDiZem.fieldByName(QStringLiteral("FEC_FINA")).setReadOnly(true);

    // The row's COD_EMPR is matched with COD_EMPR of the lookup rows, and INI_EMPR of the match is
    // what the field shows.
    db::Field &company = addField(QryNmDiZem, {"DtfNmbEmpresa", FieldType::String, 10, "Nombre Empresa"},
                                  FieldKind::Lookup);
    company.setKeyFields(QStringLiteral("COD_EMPR"));
    company.setLookupKeyFields(QStringLiteral("COD_EMPR"));
    company.setLookupResultField(QStringLiteral("INI_EMPR"));
    // The sizes for the employee's names (25), the internal code (6) and the cost centre's name
    // (90) equal those of the fields declared in buildReferences. Change both sides together, or a
    // longer value no longer fits here.
    for (const FieldDef &def : {FieldDef{"DtfNmbProye", FieldType::String, 40, "Nombre Proyecto"},
                                FieldDef{"DtfNmbSucur", FieldType::String, 40, "Nombre Sucursal"},
                                FieldDef{"DtfNmbAreas", FieldType::String, 40, "Nombre Area"},
                                FieldDef{"DtfNmbEmple", FieldType::String, 25, "Nombres Empleado"},
                                FieldDef{"DtfApeEmpl", FieldType::String, 25, "Apellidos Empleado"},
                                FieldDef{"DtfCodInte", FieldType::String, 6, "Código Interno"},
                                FieldDef{"DtfNmbCodCcos", FieldType::String, 90, "Nombre Centro de Costo"}})
        addField(QryNmDiZem, def, FieldKind::Calculated);
}

void TDtmNmDiZem::buildNodeLookups()
{
    // One list serves the three calls: its backing array lives as long as this local variable, so
    // define can read it each time.
    const std::initializer_list<ParamDef> params = {{"CODEMPR", FieldType::SmallInt}, {"ARBCODI", FieldType::String}};
    // TAR_CODI 2 stands for the branch, 4 for the project and 1 for the area, the same numbers
    // that the distribution check puts in its queries; they have to agree.
    define(QryIcArbSu, "QryIcArbSu", "DtsPIcArbSu",
           nodeLookupCommand("SELECT cast(EMP_CODI as integer) EMP_CODI", "  AND TAR_CODI = 2"), params);
    define(QryIcArbPr, "QryIcArbPr", "DtsPIcArbPr", nodeLookupCommand("SELECT EMP_CODI", "  AND TAR_CODI = 4"),
           params);
    define(QryIcArbAr, "QryIcArbAr", "DtsPIcArbAr", nodeLookupCommand("SELECT EMP_CODI", "  AND TAR_CODI = 1"),
           params);
}

void TDtmNmDiZem::buildNodeLists()
{
    define(QryIcArbolSucu, "QryIcArbolSucu", "DtsPIcArbolSucu", nodeListCommand("  AND TAR_CODI = 2"),
           {{"CODEMPR", FieldType::Integer}}, "IC_ARBOL");
    define(QryArbolProy, "QryArbolProy", "DtsPArbolProy", nodeListCommand("  AND TAR_CODI = 4"),
           {{"CODEMPR", FieldType::SmallInt}});
    define(QryArbolArea, "QryArbolArea", "DtsPArbolArea", nodeListCommand("  AND TAR_CODI = 1"),
           {{"CODEMPR", FieldType::SmallInt}});
    // Pointers, so that the fields are added to the module's own datasets and not to copies.
    for (SClientDataSet *list : {&QryIcArbolSucu, &QryArbolProy, &QryArbolArea})
        addNodeFields(*list);
}

void TDtmNmDiZem::buildReferences()
{
    define(QryBiEmple, "QryBiEmple", "DtsPBiEmple",
           lines({"select nom_empl, ape_empl, cod_inte",
                  "from bi_emple",
                  "where cod_empr = :codempr",
                  "  and cod_empl = :codempl"}),
           {{"codempr", FieldType::SmallInt}, {"codempl", FieldType::Float}});
    addFields(QryBiEmple, {{"nom_empl", FieldType::String, 25},
                           {"ape_empl", FieldType::String, 25},
                           {"cod_inte", FieldType::String, 6}});

    // There is no condition on the contract's state, so an inactive contract is found as well as
    // an active one.
    define(QryNmContr, "QryNmContr", "DtsPNmContr",
           lines({"select cod_empl, nro_cont, cod_ccos ",
                  "from nm_contr ",
                  "where cod_empr = :codempr",
                  "  and cod_empl = :codempl",
                  "  and nro_cont = :nrocont"}),
           {{"codempr", FieldType::SmallInt}, {"codempl", FieldType::Float}, {"nrocont", FieldType::String}});
    addFields(QryNmContr, {{"cod_empl", FieldType::Float},
                           {"nro_cont", FieldType::String, 12},
                           {"COD_CCOS", FieldType::SmallInt, 0, "Centro de Costo"}});

    define(QryGnTerce, "QryGnTerce", "DtsPGnTerce",
           lines({"select cod_terc, nom_terc, ape_terc",
                  "from gn_terce",
                  "where cod_empr = :codempr",
                  "  and cod_terc = :codterc"}),
           {{"codempr", FieldType::SmallInt}, {"codterc", FieldType::Float}});
    addFields(QryGnTerce, {{"cod_terc", FieldType::Float},
                           {"nom_terc", FieldType::String, 40},
                           {"ape_terc", FieldType::String, 40}});

    define(QryGnCcost, "QryGnCcost", "DtsPGnCcost",
           lines({"select cod_ccos, nom_ccos from gn_ccost",
                  "where cod_empr = :codempr",
                  "  and cod_ccos = :codccos"}),
           {{"codempr", FieldType::SmallInt}, {"codccos", FieldType::SmallInt}});
    addFields(QryGnCcost, {{"cod_ccos", FieldType::SmallInt}, {"nom_ccos", FieldType::String, 90}});

    define(QryNmParic, "QryNmParic", "DtsPNmParic",
           lines({"SELECT COD_EMPR, DIS_CCOS, EXC_SUSE",
                  "FROM NM_PARIC",
                  "WHERE COD_EMPR = :CODEMPR"}),
           {{"CODEMPR", FieldType::SmallInt}});
    addFields(QryNmParic, {{"COD_EMPR", FieldType::SmallInt},
                           {"DIS_CCOS", FieldType::String, 1},
                           {"EXC_SUSE", FieldType::String, 1}});

    // The period's parameters take their types from the values given.
    define(QryNmAcdis, "QryNmAcdis", "DtsPNmAcdis",
           lines({"select ",
                  "IND_ACTU ",
                  "from nm_acdis",
                  "where ",
                  "fec_desd = :fec_desd and fec_hast = :fec_hast",
                  "and cod_empr = :cod_empr"}),
           {});

    // Declared with no command, parameters or fields, so a command has to be set before it is
    // opened. The distribution check sends its own queries through this same provider name.
    define(QryTemporal, "QryTemporal", "DtsPTemporal", {}, {});
}
