// The query-by-example condition: the SQL text it appends and the values it binds.
#include "tests/support/QtPrinters.h"
#include "suite/controls/QbeCondition.h"
#include "platform/core/Error.h"
#include "platform/db/DataSet.h"

#include <gtest/gtest.h>

namespace {

using controls::QbeOperator;

// Exercises the condition builder without a database. A table of cases runs through one
// parameterized test that compares the SQL text and the bound values; plain tests then cover
// refused terms, the columns derived from a dataset and its select, and the parameter prefix. The
// columns listed here feed both the table and the refusals: each gives the name a term states, the
// expression written into the SQL, the type that decides how a value is read, and a title for
// messages.
std::vector<controls::QbeColumn> employeeColumns()
{
    return {{QStringLiteral("COD_EMPL"), QStringLiteral("A.COD_EMPL"), db::FieldType::Float, QStringLiteral("Identificación")},
            {QStringLiteral("NOM_EMPL"), QStringLiteral("A.NOM_EMPL"), db::FieldType::String, QStringLiteral("Nombres")},
            {QStringLiteral("NRO_CONT"), QStringLiteral("B.NRO_CONT"), db::FieldType::FixedChar, QStringLiteral("Contrato")},
            {QStringLiteral("COD_EMPR"), QStringLiteral("COD_EMPR"), db::FieldType::SmallInt, QString()},
            {QStringLiteral("FEC_INIC"), QStringLiteral("FEC_INIC"), db::FieldType::DateTime, QString()}};
}

// One case: the inputs of the builder, then the text and values it must give. The table fills it
// by position, so the order of the fields matters; the two bools stand side by side, and swapping
// them in a case would still compile.
struct BuildCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char *name;
    std::vector<controls::QbeTerm> terms;
    bool baseHasWhere;
    bool upperCase;
    QString dateFormat;
    QString text;
    QVariantList values;
};

// googletest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the struct's bytes.
void PrintTo(const BuildCase &c, std::ostream *out) { *out << c.name; }

// The column goes through fromLatin1, so keep it to plain ASCII names; values are QString and may
// carry accents.
controls::QbeTerm term(const char *column, QbeOperator op, const QString &value)
{
    return {QString::fromLatin1(column), op, value};
}

// Carries nothing but the parameter. Its name ties TEST_P to the instantiation below, so the three
// must be renamed together.
class QbeBuild : public ::testing::TestWithParam<BuildCase> {};

TEST_P(QbeBuild, TextAndBoundValues)
{
    const BuildCase &c = GetParam();
    controls::QbeSettings settings;
    settings.baseHasWhere = c.baseHasWhere;
    settings.upperCase = c.upperCase;
    settings.dateFormat = c.dateFormat;
    const controls::QbeCondition condition = controls::buildQbeCondition(employeeColumns(), c.terms, settings);
    EXPECT_EQ(condition.text, c.text);
    // Stops the test on a wrong count, because the loop uses the parameter's index to reach into
    // the expected values.
    ASSERT_EQ(condition.params.count(), c.values.size());
    for (int i = 0; i < condition.params.count(); ++i) {
        // Numbers start at 1 and follow the stated terms: the fifth comparison is QBE5 at index 4.
        EXPECT_EQ(condition.params[i].name(), QStringLiteral("QBE%1").arg(i + 1));
        EXPECT_EQ(condition.params[i].value(), c.values[i]) << "parameter " << i + 1;
    }
}

// Used both as the typed value and as the expected one, so the case passes only if the apostrophes
// come through the binding unaltered.
const QString kInjection = QStringLiteral("x' OR '1'='1");

INSTANTIATE_TEST_SUITE_P(
    Cases, QbeBuild,
    ::testing::Values(
        BuildCase{"NothingStated", {term("NOM_EMPL", QbeOperator::Equal, {})}, false, true, {}, {}, {}},
        // Tag 0: the base has no WHERE, so the condition opens one.
        BuildCase{"EqualOpensWhere", {term("COD_EMPL", QbeOperator::Equal, QStringLiteral("79456123"))}, false, false, {},
                  QStringLiteral(" WHERE A.COD_EMPL = :QBE1"), {79456123.0}},
        // Tag 1: the base already filters, the condition joins it.
        BuildCase{"EqualJoinsWhere", {term("COD_EMPL", QbeOperator::Equal, QStringLiteral("79456123"))}, true, false, {},
                  QStringLiteral(" AND A.COD_EMPL = :QBE1"), {79456123.0}},
        BuildCase{"EachComparison",
                  {term("COD_EMPR", QbeOperator::NotEqual, QStringLiteral("5")),
                   term("COD_EMPR", QbeOperator::Less, QStringLiteral("700")),
                   term("COD_EMPR", QbeOperator::Greater, QStringLiteral("1")),
                   term("COD_EMPR", QbeOperator::LessOrEqual, QStringLiteral("669")),
                   term("COD_EMPR", QbeOperator::GreaterOrEqual, QStringLiteral(" 2 "))},
                  true, true, {},
                  QStringLiteral(" AND COD_EMPR <> :QBE1 AND COD_EMPR < :QBE2 AND COD_EMPR > :QBE3"
                                 " AND COD_EMPR <= :QBE4 AND COD_EMPR >= :QBE5"),
                  {5, 700, 1, 669, 2}},
        // Upper-casing applies to text columns only, on both sides.
        BuildCase{"UpperCaseText", {term("NOM_EMPL", QbeOperator::Equal, QStringLiteral("ana"))}, false, true, {},
                  QStringLiteral(" WHERE QUELVO_UPPER(A.NOM_EMPL) = QUELVO_UPPER(:QBE1)"), {QStringLiteral("ana")}},
        BuildCase{"TextAsTyped", {term("NRO_CONT", QbeOperator::Greater, QStringLiteral("5-0003"))}, false, false, {},
                  QStringLiteral(" WHERE B.NRO_CONT > :QBE1"), {QStringLiteral("5-0003")}},
        // LIKE's wildcards typed by the user are escaped so they match themselves.
        BuildCase{"BeginsWith", {term("NOM_EMPL", QbeOperator::BeginsWith, QStringLiteral("50%_a\\"))}, false, true, {},
                  QStringLiteral(" WHERE QUELVO_UPPER(A.NOM_EMPL) LIKE QUELVO_UPPER(:QBE1) ESCAPE '\\'"),
                  {QStringLiteral("50\\%\\_a\\\\%")}},
        BuildCase{"Contains", {term("NOM_EMPL", QbeOperator::Contains, QStringLiteral("and"))}, true, false, {},
                  QStringLiteral(" AND A.NOM_EMPL LIKE :QBE1 ESCAPE '\\'"), {QStringLiteral("%and%")}},
        // Dates are read with the button's date format; a time may follow.
        BuildCase{"DateWithFormat", {term("FEC_INIC", QbeOperator::GreaterOrEqual, QStringLiteral("05/02/2024"))}, false, true,
                  QStringLiteral("dd/MM/yyyy"), QStringLiteral(" WHERE FEC_INIC >= :QBE1"),
                  {QDateTime(QDate(2024, 2, 5), QTime(0, 0))}},
        BuildCase{"DateOtherFormat", {term("FEC_INIC", QbeOperator::Less, QStringLiteral("2024-02-05 13:30"))}, false, false,
                  QStringLiteral("yyyy-MM-dd"), QStringLiteral(" WHERE FEC_INIC < :QBE1"),
                  {QDateTime(QDate(2024, 2, 5), QTime(13, 30))}},
        // A quote or a piece of SQL is a value like any other: it never reaches the text.
        BuildCase{"InjectionStaysAValue", {term("NOM_EMPL", QbeOperator::Equal, kInjection)}, false, false, {},
                  QStringLiteral(" WHERE A.NOM_EMPL = :QBE1"), {kInjection}},
        BuildCase{"UnstatedTermsTakeNoNumber",
                  {term("NOM_EMPL", QbeOperator::Equal, {}), term("NRO_CONT", QbeOperator::Equal, QStringLiteral("5-0001"))},
                  false, false, {}, QStringLiteral(" WHERE B.NRO_CONT = :QBE1"), {QStringLiteral("5-0001")}}),
    [](const ::testing::TestParamInfo<BuildCase> &info) { return std::string(info.param.name); });

// Gives the refusal's message, or an empty string when the terms are accepted, so a refusal that
// fails to happen shows up as a plain mismatch. Exceptions other than core::Error pass through and
// fail the test.
QString errorOf(const std::vector<controls::QbeTerm> &terms)
{
    try {
        controls::buildQbeCondition(employeeColumns(), terms, {});
    } catch (const core::Error &e) {
        return e.message();
    }
    return {};
}

TEST(QbeBuildRefuses, ValuesThatDoNotReadAsTheColumnsType)
{
    // The whole value must read as a number; the leading 5 is not taken on its own.
    EXPECT_EQ(errorOf({term("COD_EMPR", QbeOperator::Equal, QStringLiteral("5 OR 1=1"))}),
              QStringLiteral(u"El valor '5 OR 1=1' no es un número entero válido!!!"));
    // No such day exists, whether 31 is taken as the day or as the month, and it is not rolled
    // over into March.
    EXPECT_EQ(errorOf({term("FEC_INIC", QbeOperator::Equal, QStringLiteral("31/02/2024"))}),
              QStringLiteral(u"El valor '31/02/2024' no es una fecha válida!!!"));
}

TEST(QbeBuildRefuses, ColumnsNotOfferedAndTextOperatorsOnNumbers)
{
    // Only the dataset's own columns may appear in the text.
    EXPECT_EQ(errorOf({term("1=1 OR X", QbeOperator::Equal, QStringLiteral("1"))}),
              QStringLiteral("La columna '1=1 OR X' no se puede consultar"));
    // Refused for the column's type, although 79 would read as a number. The message names the
    // column by its title, not by COD_EMPL.
    EXPECT_EQ(errorOf({term("COD_EMPL", QbeOperator::BeginsWith, QStringLiteral("79"))}),
              QStringLiteral(u"'empieza por' solo se aplica a columnas de texto: 'Identificación' no lo es!!!"));
}

TEST(QbeColumns, QualifiedAsTheSelectListQualifiesThemAndOnlyPlainNames)
{
    // The row list stays empty: names and types come from the column definitions, qualifiers from
    // the select text.
    db::DataSet rows;
    rows.setRowSet({{{QStringLiteral("COD_EMPL"), db::FieldType::Float, 0},
                     {QStringLiteral("nro_cont"), db::FieldType::FixedChar, 12},
                     {QStringLiteral("COD_INTE"), db::FieldType::String, 6},
                     {QStringLiteral("count(*)"), db::FieldType::Integer, 0}},
                    {}});
    rows.open();
    // The select is uneven on purpose of the check: blanks around a dot, a lower-case alias and a
    // line break before FROM. "b . NRO_CONT" still matches the dataset's nro_cont whatever the
    // case, and gives b.nro_cont: the alias as the select writes it, the name as the dataset does.
    const QString base = QStringLiteral("SELECT A.COD_EMPL, b . NRO_CONT, COD_INTE, count(*)\r\n"
                                        "FROM BI_EMPLE A, NM_CONTR b WHERE A.COD_EMPL = b.COD_EMPL AND X.COD_INTE = 1");
    const std::vector<controls::QbeColumn> columns = controls::qbeColumnsOf(rows, base);
    ASSERT_EQ(columns.size(), 3u); // "count(*)" is no plain name: not offered
    EXPECT_EQ(columns[0].expression, QStringLiteral("A.COD_EMPL"));
    EXPECT_EQ(columns[1].expression, QStringLiteral("b.nro_cont"));
    // Qualified only after FROM, in the WHERE: the select list's bare name stands.
    EXPECT_EQ(columns[2].expression, QStringLiteral("COD_INTE"));
}

TEST(QbeParamPrefix, NeverClashesWithTheCommandsParameters)
{
    // :pcod does not begin with QBE, so the plain prefix stands.
    EXPECT_EQ(controls::qbeParamPrefix(QStringLiteral("SELECT * FROM T WHERE A = :pcod")), QStringLiteral("QBE"));
    // QBE would clash with :qbe1, since case is ignored, and QBE_ with :QBE_X; neither parameter
    // begins with QBE__.
    EXPECT_EQ(controls::qbeParamPrefix(QStringLiteral("SELECT * FROM T WHERE A = :qbe1 AND B = :QBE_X")),
              QStringLiteral("QBE__"));
}

} // namespace
