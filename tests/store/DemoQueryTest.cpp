// Every dataset's command run through its provider on the demo database: the columns come
// back as the persistent fields expect them, and the first row holds the demo's value.
#include "tests/store/StoreFixture.h"

namespace {

using Member = SClientDataSet TDtmNmDiZem::*;

struct OpenCase {
    const char *name;
    Member member;
    QVariantList values;             // in the order of the command's parameters
    std::vector<const char *> columns;
    int rows;
    const char *field;               // shown on the first row, as an editor shows it
    const char *expected;
    std::vector<const char *> sql{}; // written into the SQL lines first (commands built at run time)
};

void PrintTo(const OpenCase &c, std::ostream *out) { *out << c.name; }

QDateTime day(int year, int month, int dayOfMonth) { return QDateTime(QDate(year, month, dayOfMonth), QTime(0, 0)); }

const std::vector<const char *> nodeColumns = {"EMP_CODI", "ARB_CONT", "ARB_CODI", "ARB_NOMB", "TAR_CODI"};

std::vector<OpenCase> openCases()
{
    return {
        // Every demo row of the three companies.
        {"QryNmDiZem", &TDtmNmDiZem::QryNmDiZem, {},
         {"ACT_USUA", "ACT_HORA", "ACT_ESTA", "COD_EMPR", "COD_EMPL", "NRO_CONT", "ARB_SUCU", "ARB_CSUC",
          "ARB_PROY", "ARB_CPRO", "ARB_AREA", "ARB_CARE", "DIS_PORC", "TIP_TERC", "COD_CCOS", "RMT_DISE",
          "NRO_PRES", "DIS_FIJA", "FEC_INIC", "FEC_FINA"},
         14, "ACT_USUA", "DEMO"},
        // Company 669's tree stands under its accounting code 12.
        {"QryIcArbSu", &TDtmNmDiZem::QryIcArbSu, {12, QStringLiteral("100")}, nodeColumns, 1, "ARB_NOMB",
         "Bogotá - Chapinero"},
        {"QryIcArbPr", &TDtmNmDiZem::QryIcArbPr, {12, QStringLiteral("9100")}, nodeColumns, 1, "ARB_NOMB",
         "Implantación de Nómina Electrónica"},
        // Area "C" only: branch codes of the same tree are other kinds.
        {"QryIcArbAr", &TDtmNmDiZem::QryIcArbAr, {12, QStringLiteral("C")}, nodeColumns, 1, "ARB_NOMB",
         "Tecnología"},
        {"QryIcArbolSucu", &TDtmNmDiZem::QryIcArbolSucu, {12}, nodeColumns, 4, "TAR_CODI", "2"},
        {"QryArbolProy", &TDtmNmDiZem::QryArbolProy, {12}, nodeColumns, 3, "TAR_CODI", "4"},
        {"QryArbolArea", &TDtmNmDiZem::QryArbolArea, {12}, nodeColumns, 4, "TAR_CODI", "1"},
        {"QryBiEmple", &TDtmNmDiZem::QryBiEmple, {5, 79456123.0}, {"nom_empl", "ape_empl", "cod_inte"}, 1,
         "cod_inte", "E00101"},
        // A 12-digit identification with three contracts: only the one asked for.
        {"QryNmContr", &TDtmNmDiZem::QryNmContr, {5, 100234567890.0, QStringLiteral("5-0004")},
         // The column is named as the table spells it.
         {"cod_empl", "nro_cont", "COD_CCOS"}, 1, "COD_CCOS", "30"},
        {"QryGnTerce", &TDtmNmDiZem::QryGnTerce, {5, 800123456.0}, {"cod_terc", "nom_terc", "ape_terc"}, 1,
         "nom_terc", "Servicios Temporales Integrados"},
        {"QryGnCcost", &TDtmNmDiZem::QryGnCcost, {5, 30}, {"cod_ccos", "nom_ccos"}, 1, "nom_ccos",
         "Bodega y Despachos"},
        {"QryNmParic", &TDtmNmDiZem::QryNmParic, {5}, {"COD_EMPR", "DIS_CCOS", "EXC_SUSE"}, 1, "DIS_CCOS",
         "S"},
        // February is the period marked for the interface.
        {"QryNmAcdis", &TDtmNmDiZem::QryNmAcdis, {day(2024, 2, 1), day(2024, 2, 29), 5}, {"IND_ACTU"}, 1,
         "IND_ACTU", "S"},
        // Seven of the demo rows are company 5's.
        {"QryTemporal", &TDtmNmDiZem::QryTemporal, {5}, {"FILAS"}, 1, "FILAS", "7",
         {"SELECT COUNT(*) FILAS", "FROM NM_DIZEM", "WHERE COD_EMPR = :CODEMPR"}},
    };
}

class DemoQuery : public storetest::DemoStoreOn<std::tuple<enginetest::Engine, OpenCase>> {
protected:
    const OpenCase &testCase() const { return std::get<1>(GetParam()); }
    SClientDataSet &dataSet() { return module->*testCase().member; }
};

TEST_P(DemoQuery, OpensWithItsColumnsAndFields)
{
    const OpenCase &c = testCase();
    if (!c.sql.empty()) {
        QStringList lines;
        for (const char *line : c.sql)
            lines << QString::fromUtf8(line);
        dataSet().setSql(lines);
    }
    libre->ReConsultar(dataSet(), c.values);

    ASSERT_TRUE(dataSet().isActive());
    QStringList columns;
    for (const db::Column &column : dataSet().columns())
        columns << column.name;
    QStringList expected;
    for (const char *name : c.columns)
        expected << QString::fromUtf8(name);
    // PostgreSQL names a column as its catalog does, in lower case unless quoted; fields find
    // their columns in any letter case.
    if (engine() == enginetest::Engine::PostgreSQL) {
        EXPECT_EQ(columns.join(u',').toUpper(), expected.join(u',').toUpper());
    } else {
        EXPECT_EQ(columns, expected);
    }
    for (const db::Field &field : dataSet().fields()) {
        if (field.kind() == db::FieldKind::Data) {
            EXPECT_GE(field.column(), 0) << field.fieldName().toStdString();
        }
    }

    EXPECT_EQ(dataSet().recordCount(), c.rows);
    EXPECT_EQ(dataSet().fieldByName(QString::fromUtf8(c.field)).displayText(), QString::fromUtf8(c.expected));
}

INSTANTIATE_STORE_CASES_ON_BOTH_ENGINES(DemoQuery, openCases());

using CompanyLookup = storetest::DemoStore;

// The company initials of each row come from the form's company dataset.
TEST_F(CompanyLookup, DistributionRowsShowTheirCompanyInitials)
{
    SClientDataSet companies(QStringLiteral("CdsGnEmpre"));
    companies.setProviderName(QStringLiteral("DtsPGnEmpre"));
    companies.setSql({QStringLiteral("SELECT COD_EMPR, INI_EMPR FROM GN_EMPRE")});
    companies.setRemoteServer(server.get());
    companies.open();
    module->setCompanyDataSet(&companies);

    module->QryNmDiZem.open();
    ASSERT_TRUE(module->QryNmDiZem.locate(QStringLiteral("COD_EMPR"), {20}));
    EXPECT_EQ(module->QryNmDiZem.fieldByName(QStringLiteral("DtfNmbEmpresa")).asString(), QStringLiteral("IMCARIBE"));
    ASSERT_TRUE(module->QryNmDiZem.locate(QStringLiteral("COD_EMPR"), {669}));
    EXPECT_EQ(module->QryNmDiZem.fieldByName(QStringLiteral("DtfNmbEmpresa")).asString(), QStringLiteral("ZEMARSC"));
}

} // namespace
