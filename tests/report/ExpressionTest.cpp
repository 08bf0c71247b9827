// The texts of report objects as the engine evaluates them, row by row, and the errors of
// texts that name what the report does not have.
#include "tests/report/ReportTestSupport.h"
#include "platform/core/Convert.h"

namespace {

using report::BandKind;

// An object's text and what it must print for one row. The row picks the record whose Probe object
// is read, so it also fixes what COUNT gives.
struct TextCase {
    const char *name;
    const char *text; // the object's text in the layout (UTF-8)
    int row;          // 0-based row of peopleRows()
    const char *expected;
};

void PrintTo(const TextCase &c, std::ostream *out) { *out << c.name; }

class ProbeReport : public ::testing::Test {
protected:
    // One record band "Rows" over the dataset "T" with one object "Probe"; a variable declared
    // without value and one answered by the handler.
    QString textOf(const char *text, int row)
    {
        // The rows are filled in anew for each evaluation, so no case depends on another.
        reporttest::fill(data, reporttest::peopleRows());
        report::Layout layout = reporttest::smallPage();
        layout.variables = {{QStringLiteral(" Globales"), {QStringLiteral("gStCodUsua"), QStringLiteral("gStDateFormat")}}};
        layout.bands = {reporttest::band(BandKind::MasterData, "Rows", 10,
                                         {reporttest::textObject("Probe", {0, 0, 80, 5}, QString::fromUtf8(text))})};
        report::Report r(std::move(layout));
        r.setDataSet(QStringLiteral("T"), &data);
        // A fixed clock makes the date and time cases repeatable; 5 June 2024 tells day from month
        // in 05/06/2024.
        r.setClock([] { return QDateTime(QDate(2024, 6, 5), QTime(14, 3, 9)); });
        // A name the handler does not answer keeps the value it came with, which is how
        // gStDateFormat ends up printing as nothing.
        r.setValueHandler([](const QString &name, QVariant &value) {
            if (name == QLatin1String("gStCodUsua"))
                value = QStringLiteral("DEMO");
        });
        // Only the first page is searched, and row counts the Probe objects on it from 0. Bands of
        // 10 mm keep the few rows used here on that page.
        const report::PreparedObject *probe = r.prepare().pages.at(0).find(QStringLiteral("Probe"), row);
        // The marker tells a missing object from one that prints an empty text, which several
        // cases expect.
        return probe ? probe->text : QStringLiteral("<no object>");
    }
    db::DataSet data;
};

class ObjectText : public ProbeReport, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ObjectText, IsEvaluatedForItsRow)
{
    const TextCase &c = GetParam();
    EXPECT_EQ(textOf(c.text, c.row), QString::fromUtf8(c.expected));
}

// The inner trims strip each name and the outer one removes the joining blank when a side is
// empty. In row 2 the null first name leaves ' ' + 'Ríos', which becomes "Ríos".
const char kFullName[] = "[Trim(Trim(<T.\"NAME\">)+' '+Trim(<T.\"SURNAME\">))]";

// Inside square brackets, angle brackets enclose a field or variable name. Outside them they are
// plain text, so "<>" shows that the expression between them printed nothing.
const TextCase textCases[] = {
    {"LiteralOnly", "Total Registros", 0, "Total Registros"},
    // Fixed-length text prints without the padding to its size of 10.
    {"FixedTextWithoutPadding", "[T.\"CODE\"]|", 0, "C1|"},
    {"FieldNameInAnyCase", "[t.\"code\"]", 1, "C2"},
    {"NamesTrimmedAndJoinedByOneBlank", kFullName, 0, "Ana María Gómez"},
    // Both names empty: the blank between them is trimmed away too.
    {"EmptyNamesGiveNothing", kFullName, 1, ""},
    {"NullFirstNameGivesTheSurnameAlone", kFullName, 2, "Ríos"},
    {"NumberAsThePlatformWritesIt", "[T.\"SHARE\"] %", 0, "33.5 %"},
    {"WholeNumberWithoutDecimals", "[T.\"SHARE\"] %", 1, "60 %"},
    {"DateAsThePlatformWritesIt", "[T.\"START\"]", 0, "01/03/2024"},
    {"NullDateIsEmpty", "<[T.\"START\"]>", 1, "<>"},
    {"PageNumber", "Página: [PAGE#]", 0, "Página: 1"},
    {"DateOfPreparation", "Fecha: [DATE]", 0, "Fecha: 05/06/2024"},
    {"TimeOfPreparation", "Hora: [TIME]", 0, "Hora: 14:03:09"},
    // COUNT in the band itself counts the records so far, this one included.
    {"CountSoFar", "[COUNT(Rows)]", 2, "3"},
    {"VariableFromTheHandler", "Usuario: [gStCodUsua]", 0, "Usuario: DEMO"},
    {"VariableInsideAnExpression", "[Trim(<gStCodUsua>) + '!']", 0, "DEMO!"},
    {"DeclaredVariableWithoutAnswerIsEmpty", "<[gStDateFormat]>", 0, "<>"},
    {"QuoteDoubledInALiteral", "['it''s']", 0, "it's"},
    {"NumbersAdd", "[1 + 2.5]", 0, "3.5"},
    {"TwoExpressions", "[T.\"CODE\"]-[T.\"SHARE\"]", 2, "C3-100"},
};

INSTANTIATE_TEST_SUITE_P(Report, ObjectText, ::testing::ValuesIn(textCases),
                         [](const ::testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

// A text that cannot be evaluated and the whole message it must raise; the comparison is exact, so
// a change of wording in the engine has to be made here too.
struct ErrorCase {
    const char *name;
    const char *text;
    const char *message;
};

void PrintTo(const ErrorCase &c, std::ostream *out) { *out << c.name; }

class BadText : public ProbeReport, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(BadText, FailsBeforeAnyPageWithAClearMessage)
{
    const ErrorCase &c = GetParam();
    // The row does not matter here: prepare throws before any Probe object is looked up.
    EXPECT_EQ(reporttest::errorOf([&] { textOf(c.text, 0); }), QString::fromUtf8(c.message));
}

// Positions in the messages count from 1: "Total " takes six characters, so its bracket is at 7.
// In UnclosedText the quote is left open and swallows the closing bracket, so it is the opening
// bracket at 1 that is reported.
const ErrorCase errorCases[] = {
    {"MissingField", "[T.\"NOPE\"]", "Report object \"Probe\": the dataset \"T\" has no field \"NOPE\""},
    {"UnregisteredDataSet", "[Other.\"CODE\"]",
     "Report object \"Probe\": the dataset \"Other\" is not registered with the report"},
    {"UnknownBand", "[COUNT(MasterData9)]", "Report object \"Probe\": no master-data band is named \"MasterData9\""},
    {"UnknownVariable", "[gStNada]", "Objeto del reporte \"Probe\": unknown variable \"gStNada\""},
    {"UnknownFunction", "[Upper('a')]", "Report object \"Probe\": expression [Upper('a')]: unknown function \"Upper\""},
    {"UnclosedBracket", "Total [COUNT(Rows)", "Report object \"Probe\": the \"[\" at 7 of \"Total [COUNT(Rows)\" is not closed"},
    {"UnclosedText", "['abc]", "Report object \"Probe\": the \"[\" at 1 of \"['abc]\" is not closed"},
    {"MissingOperand", "[T.\"CODE\" + ]", "Report object \"Probe\": expression [T.\"CODE\" + ]: an operand is missing"},
};

INSTANTIATE_TEST_SUITE_P(Report, BadText, ::testing::ValuesIn(errorCases),
                         [](const ::testing::TestParamInfo<ErrorCase> &info) { return std::string(info.param.name); });

} // namespace
