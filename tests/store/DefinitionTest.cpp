// Each dataset of the module as it stands after creation: name, provider, main table, the
// command line by line, its parameters and its persistent fields.
#include "tests/support/QtPrinters.h"
#include "store/DNmDiZem.h"

#include <gtest/gtest.h>

namespace {

using db::FieldKind;
using db::FieldType;
using Member = SClientDataSet TDtmNmDiZem::*;

// One expected parameter: its name as the command spells it, without the colon, and the type it
// has before a value is set.
struct ParamCase {
    const char *name;
    FieldType type;
};

// One expected field. The defaults describe a plain, optional, writable data field, so a row of
// the table stops at its last unusual value: {"ARB_CONT", Int} expects size 0, the label
// "ARB_CONT" and no flags. The rows are filled by position, so a new member belongs at the end;
// put in the middle, it would shift the values of the longer rows.
struct FieldCase {
    const char *name;
    FieldType type;
    int size = 0;
    const char *label = nullptr; // none: the field's own name
    bool required = false;
    bool key = false;
    FieldKind kind = FieldKind::Data;
    bool readOnly = false;
};

// All that is expected of one dataset. Each case feeds the four parameterized tests below, and
// each of them reads only its own part.
struct DefinitionCase {
    const char *name;
    // A pointer to member, not to a dataset: the table is built without a module, and each test
    // applies the pointer to the module it has created itself.
    Member member;
    const char *provider;
    const char *mainTable;
    // The lines without their line ends, blanks at the end included, because the comparison is
    // exact.
    std::vector<const char *> sql;
    std::vector<ParamCase> params;
    // An empty list is an expectation too: the dataset must then have no persistent fields at all.
    std::vector<FieldCase> fields;
};

// Makes a failure message show the dataset's name in place of the raw bytes of the case.
void PrintTo(const DefinitionCase &c, std::ostream *out) { *out << c.name; }

constexpr FieldType Fixed = FieldType::FixedChar;
constexpr FieldType Text = FieldType::String;
constexpr FieldType Small = FieldType::SmallInt;
constexpr FieldType Int = FieldType::Integer;
constexpr FieldType Real = FieldType::Float;
constexpr FieldType Moment = FieldType::DateTime;

// A calculated field is a text that is neither required nor part of the key. The two false values
// only fill the positions before the kind.
FieldCase calculated(const char *name, int size, const char *label)
{
    return {name, Text, size, label, false, false, FieldKind::Calculated};
}

// The columns of IC_ARBOL that the node lists declare.
const std::vector<FieldCase> nodeFields = {
    {"EMP_CODI", Small}, {"ARB_CONT", Int}, {"ARB_CODI", Fixed, 15}, {"ARB_NOMB", Fixed, 255}, {"TAR_CODI", Small}};

// Shared by the three lookups of a single node, whose commands differ in the fixed TAR_CODI (2, 4
// and 1) and in the cast of EMP_CODI, but not in their parameters.
const std::vector<ParamCase> nodeLookupParams = {{"CODEMPR", Small}, {"ARBCODI", Text}};

// The table of expectations, one entry for each dataset. It is written out by hand and not derived
// from the module, so a change to a command, parameter or field there fails a test until the entry
// here is changed as well. Names are compared with their case, which is why "nom_empl" and
// "COD_CCOS" stand as they do.
std::vector<DefinitionCase> definitionCases()
{
    return {
        {"QryNmDiZem", &TDtmNmDiZem::QryNmDiZem, "DtsPNmDiZem", "NM_DIZEM",
         {"SELECT * FROM NM_DIZEM"},
         {},
         {
             {"ACT_USUA", Fixed, 8, "Usuario"},
             {"ACT_HORA", Moment, 0, "Fecha"},
             {"ACT_ESTA", Fixed, 1, "Operación"},
             {"COD_EMPR", Small, 0, "Empresa", false, true},
             {"COD_EMPL", Real, 0, "Identificación", false, true},
             {"NRO_CONT", Fixed, 12, "Nro. Contrato", false, true},
             {"ARB_SUCU", Int, 0, "Consecutivo Sucursal", true},
             {"ARB_CSUC", Fixed, 15, "Sucursal", true, true},
             {"ARB_PROY", Int, 0, "Consecutivo Proyecto", true},
             {"ARB_CPRO", Fixed, 15, "Proyecto", true, true},
             {"ARB_AREA", Int, 0, "Consecutivo Area", true},
             {"ARB_CARE", Fixed, 15, "Area", true, true},
             {"DIS_PORC", Real, 0, "Proporción", true},
             {"TIP_TERC", Fixed, 1, "Tipo"},
             // The cost centre belongs to the key, the running number does not.
             {"COD_CCOS", Small, 0, "Centro de Costo", false, true},
             {"RMT_DISE", Int, 0, "Consecutivo"},
             {"NRO_PRES", Fixed, 20, "Nro. Presupuesto"},
             {"DIS_FIJA", Fixed, 1, "Distribución Fija"},
             {"FEC_INIC", Moment, 0, "Fecha inicial proceso", false, false, FieldKind::Data, true},
             {"FEC_FINA", Moment, 0, "Fecha final proceso", false, false, FieldKind::Data, true},
             {"DtfNmbEmpresa", Text, 10, "Nombre Empresa", false, false, FieldKind::Lookup},
             calculated("DtfNmbProye", 40, "Nombre Proyecto"),
             calculated("DtfNmbSucur", 40, "Nombre Sucursal"),
             calculated("DtfNmbAreas", 40, "Nombre Area"),
             calculated("DtfNmbEmple", 25, "Nombres Empleado"),
             calculated("DtfApeEmpl", 25, "Apellidos Empleado"),
             calculated("DtfCodInte", 6, "Código Interno"),
             calculated("DtfNmbCodCcos", 90, "Nombre Centro de Costo"),
         }},
        {"QryIcArbSu", &TDtmNmDiZem::QryIcArbSu, "DtsPIcArbSu", "",
         {"SELECT cast(EMP_CODI as integer) EMP_CODI",
          "      ,cast(ARB_CONT as integer) ARB_CONT",
          "      ,ARB_CODI",
          "      ,ARB_NOMB",
          "      ,TAR_CODI",
          "  FROM IC_ARBOL",
          "WHERE EMP_CODI = :CODEMPR",
          "  AND TAR_CODI = 2",
          "  AND ARB_CODI = :ARBCODI"},
         nodeLookupParams,
         {}},
        {"QryIcArbPr", &TDtmNmDiZem::QryIcArbPr, "DtsPIcArbPr", "",
         {"SELECT EMP_CODI",
          "      ,cast(ARB_CONT as integer) ARB_CONT",
          "      ,ARB_CODI",
          "      ,ARB_NOMB",
          "      ,TAR_CODI",
          "  FROM IC_ARBOL",
          "WHERE EMP_CODI = :CODEMPR",
          "  AND TAR_CODI = 4",
          "  AND ARB_CODI = :ARBCODI"},
         nodeLookupParams,
         {}},
        {"QryIcArbAr", &TDtmNmDiZem::QryIcArbAr, "DtsPIcArbAr", "",
         {"SELECT EMP_CODI",
          "      ,cast(ARB_CONT as integer) ARB_CONT",
          "      ,ARB_CODI",
          "      ,ARB_NOMB",
          "      ,TAR_CODI",
          "  FROM IC_ARBOL",
          "WHERE EMP_CODI = :CODEMPR",
          "  AND TAR_CODI = 1",
          "  AND ARB_CODI = :ARBCODI"},
         nodeLookupParams,
         {}},
        // Only the branch list takes its company code as a 32-bit integer and names its table.
        {"QryIcArbolSucu", &TDtmNmDiZem::QryIcArbolSucu, "DtsPIcArbolSucu", "IC_ARBOL",
         {"SELECT * FROM IC_ARBOL", "WHERE EMP_CODI = :CODEMPR", "  AND TAR_CODI = 2"},
         {{"CODEMPR", Int}},
         nodeFields},
        {"QryArbolProy", &TDtmNmDiZem::QryArbolProy, "DtsPArbolProy", "",
         {"SELECT * FROM IC_ARBOL", "WHERE EMP_CODI = :CODEMPR", "  AND TAR_CODI = 4"},
         {{"CODEMPR", Small}},
         nodeFields},
        {"QryArbolArea", &TDtmNmDiZem::QryArbolArea, "DtsPArbolArea", "",
         {"SELECT * FROM IC_ARBOL", "WHERE EMP_CODI = :CODEMPR", "  AND TAR_CODI = 1"},
         {{"CODEMPR", Small}},
         nodeFields},
        {"QryBiEmple", &TDtmNmDiZem::QryBiEmple, "DtsPBiEmple", "",
         {"select nom_empl, ape_empl, cod_inte",
          "from bi_emple",
          "where cod_empr = :codempr",
          "  and cod_empl = :codempl"},
         {{"codempr", Small}, {"codempl", Real}},
         {{"nom_empl", Text, 25}, {"ape_empl", Text, 25}, {"cod_inte", Text, 6}}},
        // The first two lines end in a blank.
        {"QryNmContr", &TDtmNmDiZem::QryNmContr, "DtsPNmContr", "",
         {"select cod_empl, nro_cont, cod_ccos ",
          "from nm_contr ",
          "where cod_empr = :codempr",
          "  and cod_empl = :codempl",
          "  and nro_cont = :nrocont"},
         {{"codempr", Small}, {"codempl", Real}, {"nrocont", Text}},
         {{"cod_empl", Real}, {"nro_cont", Text, 12}, {"COD_CCOS", Small, 0, "Centro de Costo"}}},
        {"QryGnTerce", &TDtmNmDiZem::QryGnTerce, "DtsPGnTerce", "",
         {"select cod_terc, nom_terc, ape_terc",
          "from gn_terce",
          "where cod_empr = :codempr",
          "  and cod_terc = :codterc"},
         {{"codempr", Small}, {"codterc", Real}},
         {{"cod_terc", Real}, {"nom_terc", Text, 40}, {"ape_terc", Text, 40}}},
        {"QryGnCcost", &TDtmNmDiZem::QryGnCcost, "DtsPGnCcost", "",
         {"select cod_ccos, nom_ccos from gn_ccost",
          "where cod_empr = :codempr",
          "  and cod_ccos = :codccos"},
         {{"codempr", Small}, {"codccos", Small}},
         {{"cod_ccos", Small}, {"nom_ccos", Text, 90}}},
        {"QryNmParic", &TDtmNmDiZem::QryNmParic, "DtsPNmParic", "",
         {"SELECT COD_EMPR, DIS_CCOS, EXC_SUSE",
          "FROM NM_PARIC",
          "WHERE COD_EMPR = :CODEMPR"},
         {{"CODEMPR", Small}},
         {{"COD_EMPR", Small}, {"DIS_CCOS", Text, 1}, {"EXC_SUSE", Text, 1}}},
        // Lines 1, 2 and 4 end in a blank; the parameters wait for their values' types.
        {"QryNmAcdis", &TDtmNmDiZem::QryNmAcdis, "DtsPNmAcdis", "",
         {"select ",
          "IND_ACTU ",
          "from nm_acdis",
          "where ",
          "fec_desd = :fec_desd and fec_hast = :fec_hast",
          "and cod_empr = :cod_empr"},
         {{"fec_desd", FieldType::Unknown}, {"fec_hast", FieldType::Unknown}, {"cod_empr", FieldType::Unknown}},
         {}},
        {"QryTemporal", &TDtmNmDiZem::QryTemporal, "DtsPTemporal", "", {}, {}, {}},
    };
}

// Runs every test once for each entry of the table. Each run gets a new module, without owner or
// server, so what is checked is the state that creation alone leaves behind.
class DataSetDefinition : public ::testing::TestWithParam<DefinitionCase> {
protected:
    TDtmNmDiZem module{nullptr};
    // The member access binds before the pointer to member is applied, so this reads the case's
    // pointer first and then picks that dataset out of the module.
    SClientDataSet &dataSet() { return module.*GetParam().member; }
};

TEST_P(DataSetDefinition, NameProviderAndResourceProperties)
{
    const DefinitionCase &c = GetParam();
    EXPECT_EQ(dataSet().name(), QString::fromUtf8(c.name));
    EXPECT_EQ(dataSet().providerName(), QString::fromUtf8(c.provider));
    EXPECT_EQ(dataSet().sMainTable(), QString::fromUtf8(c.mainTable));
    // The audit flag and the company are the same for all datasets after creation, so they are
    // checked here and have no column in the table.
    EXPECT_FALSE(dataSet().sAuditFields());
    EXPECT_EQ(dataSet().company(), 0);
}

// Checks the command in both of its forms, as a list of lines and as one text.
TEST_P(DataSetDefinition, CommandLineByLine)
{
    QStringList lines;
    QString text;
    for (const char *line : GetParam().sql) {
        lines << QString::fromUtf8(line);
        // Every line is followed by a line end, the last one too: the three lines of QryNmParic
        // give a text with three line ends. A dataset without lines, such as QryTemporal, must
        // give an empty text.
        text += QString::fromUtf8(line) + QStringLiteral("\r\n");
    }
    EXPECT_EQ(dataSet().sql(), lines);
    EXPECT_EQ(dataSet().commandText(), text);
}

TEST_P(DataSetDefinition, ParametersInCommandOrderWithTheirTypes)
{
    const std::vector<ParamCase> &expected = GetParam().params;
    const db::Params &params = dataSet().params();
    // Has to stop the test on a mismatch, since the loop below uses the expected count to index
    // the actual parameters.
    ASSERT_EQ(params.count(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const db::Param &p = params[static_cast<int>(i)];
        EXPECT_EQ(p.name(), QString::fromUtf8(expected[i].name)) << "parameter " << i;
        EXPECT_EQ(p.type(), expected[i].type) << expected[i].name;
        // A parameter has a type, or Unknown, but no value until a caller sets one.
        EXPECT_TRUE(p.isNull()) << expected[i].name;
    }
}

TEST_P(DataSetDefinition, PersistentFieldsInOrder)
{
    const std::vector<FieldCase> &expected = GetParam().fields;
    const db::Fields &fields = dataSet().fields();
    // Stops the test when the counts differ, so that the loop never indexes past the dataset's
    // fields.
    ASSERT_EQ(fields.count(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const FieldCase &e = expected[i];
        const db::Field &f = fields[static_cast<int>(i)];
        // Adds the field's name to each failure inside the loop; the checks themselves show only
        // the two values.
        SCOPED_TRACE(e.name);
        EXPECT_EQ(f.fieldName(), QString::fromUtf8(e.name));
        EXPECT_EQ(f.kind(), e.kind);
        EXPECT_EQ(f.dataType(), e.type);
        EXPECT_EQ(f.size(), e.size);
        // A field without a label of its own shows its name: ACT_USUA must read "Usuario", while
        // ARB_CONT must read "ARB_CONT". The labels hold accented letters, so they are read as
        // UTF-8.
        EXPECT_EQ(f.displayLabel(), QString::fromUtf8(e.label ? e.label : e.name));
        EXPECT_EQ(f.isRequired(), e.required);
        EXPECT_EQ(f.providerKey(), e.key);
        EXPECT_EQ(f.isReadOnly(), e.readOnly);
    }
}

// The dataset's name becomes the end of the test's name, so names in the table must be unique and
// made only of letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Store, DataSetDefinition, ::testing::ValuesIn(definitionCases()),
                         [](const ::testing::TestParamInfo<DefinitionCase> &info) { return std::string(info.param.name); });

// The company name is read from the form's company dataset, by company code.
TEST(DistributionLookup, CompanyInitialsByCompanyCode)
{
    TDtmNmDiZem module(nullptr);
    // Held by reference, so the last check sees the change that setCompanyDataSet makes to this
    // same field.
    const db::Field &initials = module.QryNmDiZem.fieldByName(QStringLiteral("DtfNmbEmpresa"));
    EXPECT_EQ(initials.keyFields(), QStringLiteral("COD_EMPR"));
    EXPECT_EQ(initials.lookupKeyFields(), QStringLiteral("COD_EMPR"));
    EXPECT_EQ(initials.lookupResultField(), QStringLiteral("INI_EMPR"));
    EXPECT_EQ(initials.lookupDataSet(), nullptr); // the form's dataset does not exist yet

    // An empty dataset is enough: only the link is checked, and no company is looked up.
    db::DataSet companies;
    module.setCompanyDataSet(&companies);
    EXPECT_EQ(initials.lookupDataSet(), &companies);
}

} // namespace
