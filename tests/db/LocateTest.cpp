/*
 * Checks what DataSet::locate finds, where it leaves the cursor and which errors it raises. Named
 * cases run through shared test bodies, and their expected record numbers count from 1, with 0 for
 * a miss, so they depend on the order of the rows. Awkward texts are also searched with many keys
 * made from them, and each answer is held against a plain row-by-row comparison written here. The
 * last group searches a ClientDataSet, changes its rows by edits or through the server, and
 * searches again, so that keys kept from the first search cannot answer the second unnoticed.
 */
#include "DbTestSupport.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/DataSet.h"
#include "platform/db/FoldedKeys.h"
#include "platform/core/Convert.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

using db::LocateOption;
using db::LocateOptions;

// Rows: 1 (1,"C1","Ana",60)  2 (1,"C2","gar",40)  3 (2,"AB","García",10.5)  4 (2,"ab","Garza",null).
// Every case starts on row 2, so a miss that moved the cursor would show.
struct LocateCase {
    const char *name;
    // Field names separated by semicolons; `values` holds one value for each of them in the same
    // order, as in "COD_EMPR;NRO_CONT" with {2, "ab"}.
    const char *fields;
    QVariantList values;
    LocateOptions options;
    int row; // 0: not found
};

class Locate : public ::testing::TestWithParam<LocateCase> {};

TEST_P(Locate, FindsTheFirstMatchingRow)
{
    const LocateCase &c = GetParam();
    db::DataSet ds;
    ds.setRowSet(dbtest::sampleRows());
    ds.open();
    ds.next();
    int scrolls = 0;
    // Attached only after open() and next(), so the scrolls counted are those of locate() alone.
    ds.afterScroll = [&](db::DataSet &) { ++scrolls; };
    EXPECT_EQ(ds.locate(QString::fromLatin1(c.fields), c.values, c.options), c.row != 0);
    EXPECT_EQ(ds.recNo(), c.row != 0 ? c.row : 2);
    // One scroll event is expected only when the cursor really moves. Finding row 3 from row 2
    // gives 1, while a miss, or a match on row 2 itself as in "numberByValue", gives 0.
    EXPECT_EQ(scrolls, c.row != 0 && c.row != 2 ? 1 : 0);
}

const LocateOptions none;
const LocateOptions ci = LocateOption::CaseInsensitive;
const LocateOptions partial = LocateOption::PartialKey;
const LocateOptions both = LocateOption::CaseInsensitive | LocateOption::PartialKey;
// Decodes UTF-8 so that accented letters in the cases arrive intact; fromLatin1 serves only for
// the field names, which are plain ASCII.
QVariant txt(const char *s) { return QString::fromUtf8(s); }

// The sample rows are built so that a wrong rule lands on another row. Key "ab" for NRO_CONT finds
// row 4 when case counts and row 3 ("AB") when it does not. García exists only under company 2, so
// asking for it with company 1 must miss rather than match on one field. The text "10,5" has a
// decimal comma and must be read as the number 10.5 of row 3.
INSTANTIATE_TEST_SUITE_P(Cases, Locate,
    ::testing::Values(
        LocateCase{"exactText", "NOMBRE", {txt("García")}, none, 3},
        LocateCase{"exactIsCaseSensitive", "NOMBRE", {txt("garcía")}, none, 0},
        LocateCase{"exactIsNotPartial", "NOMBRE", {txt("Gar")}, none, 0},
        LocateCase{"caseInsensitive", "NOMBRE", {txt("GARZA")}, ci, 4},
        // "gar" (row 2) is lower case: a case-sensitive prefix finds García first.
        LocateCase{"partial", "NOMBRE", {txt("Gar")}, partial, 3},
        LocateCase{"partialAndCaseInsensitive", "NOMBRE", {txt("GAR")}, both, 2},
        LocateCase{"fixedTextIgnoresTrailingBlanks", "NRO_CONT", {txt("AB   ")}, none, 3},
        LocateCase{"fixedTextPaddedAsRead", "NRO_CONT", {txt("ab          ")}, none, 4},
        LocateCase{"fixedTextCaseInsensitive", "nro_cont", {txt("ab")}, ci, 3},
        LocateCase{"severalFields", "COD_EMPR;NRO_CONT", {2, txt("ab")}, none, 4},
        LocateCase{"severalFieldsAllMustMatch", "COD_EMPR;NOMBRE", {1, txt("García")}, none, 0},
        LocateCase{"numberByValue", "DIS_PORC", {40}, none, 2},
        LocateCase{"numberFromText", "DIS_PORC", {txt("10,5")}, none, 3},
        // A number never matches by prefix: 1 does not find 10.5.
        LocateCase{"numberWithPartialComparesEqual", "DIS_PORC", {1}, both, 0},
        LocateCase{"smallIntWithPartialComparesEqual", "COD_EMPR", {2}, partial, 3},
        LocateCase{"nullFindsNull", "DIS_PORC", {QVariant()}, none, 4},
        LocateCase{"notFound", "COD_EMPR", {9}, none, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(LocateErrors, NamesAnUnknownFieldAndABadValue)
{
    db::DataSet ds;
    ds.setRowSet(dbtest::sampleRows());
    ds.open();
    // A search that cannot be carried out raises an error instead of returning false, so a
    // misspelt field is not mistaken for a missing row. The second call fails on the value:
    // COD_EMPR holds whole numbers and 'x' cannot become one.
    EXPECT_EQ(dbtest::errorOf([&] { ds.locate(QStringLiteral("NOPE"), {1}); }), QStringLiteral("No existe el campo 'NOPE'"));
    EXPECT_EQ(dbtest::errorOf([&] { ds.locate(QStringLiteral("COD_EMPR"), {QStringLiteral("x")}); }),
              QStringLiteral(u"El valor 'x' no es un número entero válido!!!"));
}

// ---- texts of every kind -----------------------------------------------------------------

// Texts a search meets: accents, ñ, letters whose folding is not their lower case, letters
// beyond the first 65 536, fixed-length text with its blanks, empty and null values.
db::RowSet hostileRows()
{
    db::RowSet rs;
    // Both columns get the same text in every row, so any difference between their results comes
    // from the column type: trailing blanks count in NOMBRE and do not in CODIGO.
    rs.columns = {{QStringLiteral("CODIGO"), db::FieldType::FixedChar, 10},
                  {QStringLiteral("NOMBRE"), db::FieldType::String, 30}};
    // The positions matter: the named cases below refer to these texts by row number, from 1 for
    // "Pena" to 22 for "Ab". A text put in the middle shifts every later number, so new ones
    // belong at the end.
    const QStringList texts = {
        QStringLiteral(u"Pena"),      QStringLiteral(u"PEÑA  "),   QStringLiteral(u"peña"),     QStringLiteral(u"José"),
        QStringLiteral(u"JOSE"),      QStringLiteral(u"José"), QStringLiteral(u"STRASSE"), QStringLiteral(u"Straße"),
        QStringLiteral(u"ẞtraße"),    QStringLiteral(u"ΣΊΣΥΦΟΣ"),  QStringLiteral(u"σίσυφος"),  QStringLiteral(u"İzmir"),
        QStringLiteral(u"Kelvin"), QStringLiteral(u"kelvin"), QStringLiteral(u"𐐀𐐁"),     QStringLiteral(u"𐐨𐐩x"),
        QStringLiteral(u"ab   "),     QStringLiteral(u"   "),      QStringLiteral(u""),         QString(),
        QStringLiteral(u"\xd801"),    QStringLiteral(u"Ab")};
    // A null text is stored as a null QVariant, not as a variant holding a null string, which
    // keeps row 20 (null) distinct from row 19 (empty text).
    for (const QString &text : texts)
        rs.rows.push_back({text.isNull() ? QVariant() : QVariant(text), text.isNull() ? QVariant() : QVariant(text)});
    return rs;
}

// The rule the search keeps: each row's text as read (null for a null cell), fixed-length text
// and its key without trailing blanks, compared by Qt's comparison in the options' letter case.
int firstMatchAsCompared(const db::RowSet &rs, int column, bool fixed, const QVariant &value, db::LocateOptions options)
{
    // Applied to the key as well as to the cells: for the fixed column the key "AB  " becomes "AB"
    // and the cell "ab   " becomes "ab", so the two match when letter case is ignored.
    const auto trimmed = [fixed](const QString &text) { return fixed ? core::trimRight(text) : text; };
    const QString key = trimmed(value.toString());
    const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (size_t row = 0; row < rs.rows.size(); ++row) {
        const QVariant &cell = rs.rows[row][static_cast<size_t>(column)];
        const QString text = trimmed(cell.isNull() ? QString() : cell.toString());
        // The "== 0" belongs to compare() alone, as it binds tighter than the conditional;
        // startsWith() already gives a truth. The row is returned plus one to be comparable with
        // recNo().
        if (options.testFlag(LocateOption::PartialKey) ? text.startsWith(key, cs) : text.compare(key, cs) == 0)
            return static_cast<int>(row) + 1;
    }
    return 0;
}

TEST(LocateText, EveryKeyFindsWhatTheComparisonOfTheTextsFinds)
{
    const db::RowSet rs = hostileRows();
    db::DataSet ds;
    ds.setRowSet(rs);
    ds.open();
    // The empty key is added by hand because the loop below starts with prefixes of length 1.
    QStringList keys = {QStringLiteral(u"")};
    for (const db::Row &row : rs.rows) {
        const QString text = row[0].toString();
        // For "Ab" this adds A, A, a, Ax and then Ab, AB, ab, Abx; the last round repeats the
        // whole text. Cutting counts UTF-16 units, so a prefix may end inside a surrogate pair:
        // the first unit of 𐐀 is 0xD801, which is also the whole text of row 21.
        for (qsizetype n = 1; n <= text.size() + 1; ++n) // every prefix, and one character more
            keys << text.left(n) << text.left(n).toUpper() << text.left(n).toLower() << text.left(n) + u'x';
    }
    for (const LocateOptions options : {none, ci, partial, both}) {
        for (int column = 0; column < 2; ++column) {
            const char *name = column == 0 ? "CODIGO" : "NOMBRE";
            for (const QString &key : keys) {
                const int expected = firstMatchAsCompared(rs, column, column == 0, key, options);
                // Returns to the first row before each search, so that the result does not hang on
                // where the previous key left the cursor.
                ds.first();
                // The key and options are added to the message because a bare failure inside these
                // nested loops would not tell which search went wrong.
                EXPECT_EQ(ds.locate(QString::fromLatin1(name), {key}, options), expected != 0)
                    << name << " '" << key.toStdString() << "' options " << options.toInt();
                if (expected != 0) {
                    EXPECT_EQ(ds.recNo(), expected) << name << " '" << key.toStdString() << "' options " << options.toInt();
                }
            }
        }
    }
}

struct TextCase {
    const char *name;
    const char *field;
    QVariant value;
    LocateOptions options;
    int row; // 0: not found
};

class LocateNamedText : public ::testing::TestWithParam<TextCase> {};

TEST_P(LocateNamedText, FindsTheFirstMatchingRow)
{
    const TextCase &c = GetParam();
    db::DataSet ds;
    ds.setRowSet(hostileRows());
    ds.open();
    // Starting on row 22 shows that the search also covers the rows above the cursor: nearly every
    // expected match lies before it.
    ds.last();
    EXPECT_EQ(ds.locate(QString::fromLatin1(c.field), {c.value}, c.options), c.row != 0);
    if (c.row != 0) {
        EXPECT_EQ(ds.recNo(), c.row);
    }
}

// Several keys have a near match earlier in the rows that must be passed over. "PEÑ" skips "Pena"
// in row 1 and stops at row 2; "STRAß" skips "STRASSE" in row 7 and stops at row 8. "ab" in NOMBRE
// skips row 17, whose blanks count there, and reaches "Ab" in row 22. With the partial option an
// empty key is a prefix of the first text and finds row 1, whereas a null value still looks for a
// null cell and finds row 20.
INSTANTIATE_TEST_SUITE_P(Cases, LocateNamedText,
    ::testing::Values(
        // Accents are letters of their own: only their letter case is ignored.
        TextCase{"accentIsNotIgnored", "NOMBRE", txt("jose"), both, 5},
        TextCase{"accentInAnyCase", "NOMBRE", txt("JOSÉ"), both, 4},
        TextCase{"combiningAccentIsItsOwnCharacter", "NOMBRE", txt("josé"), both, 6},
        TextCase{"enyeIsNotN", "NOMBRE", txt("PEÑ"), both, 2},
        TextCase{"enyeCaseSensitive", "NOMBRE", txt("peñ"), partial, 3},
        TextCase{"sharpSCapitalFoldsToSharpS", "NOMBRE", txt("ßTRA"), both, 9},
        TextCase{"sharpSIsNotSS", "NOMBRE", txt("STRAß"), both, 8},
        TextCase{"finalSigmaIsSigma", "NOMBRE", txt("σίσυφος"), ci, 10},
        TextCase{"kelvinSignIsK", "NOMBRE", txt("KELVIN"), ci, 13},
        TextCase{"lettersBeyondTheBasicPlane", "NOMBRE", txt("𐐨𐐩"), both, 15},
        TextCase{"fixedTextWithoutItsBlanks", "CODIGO", txt("peña"), ci, 2},
        TextCase{"fixedTextKeyWithBlanks", "CODIGO", txt("AB  "), ci, 17},
        TextCase{"plainTextKeepsItsBlanks", "NOMBRE", txt("ab"), ci, 22},
        TextCase{"fixedBlanksAreEmpty", "CODIGO", txt(""), none, 18},
        TextCase{"emptyPrefixFindsTheFirstText", "NOMBRE", txt(""), partial, 1},
        TextCase{"emptyTextIsNotBlanks", "NOMBRE", txt(""), none, 19},
        TextCase{"nullKeyFindsNull", "NOMBRE", QVariant(), both, 20},
        TextCase{"keyLongerThanTheValue", "NOMBRE", txt("Penas"), both, 0},
        TextCase{"keyLongerThanFixedValue", "CODIGO", txt("PEÑA  X"), both, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Qt compares letter-case-blind code point by code point by their simple folding; the search
// folds once with the same rule, which keeps the length, so prefixes stay prefixes.
TEST(LocateText, FoldingAgreesWithTheComparisonForEveryCodePoint)
{
    // Disagreements are counted and checked once at the end, so a wrong folding table yields a
    // single number rather than a failure for each of more than a million code points.
    int disagreements = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are halves of a UTF-16 pair and not characters, so they have no folding of
        // their own to check.
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const QString text = QString::fromUcs4(&c, 1);
        const QString folded = db::FoldedKeys::fold(text, true);
        const char32_t simpleFolding = QChar::toCaseFolded(c);
        const QString simple = QString::fromUcs4(&simpleFolding, 1);
        // The length is checked because prefix search relies on it: ß folds to itself under the
        // simple rule, while a folding to "ss" would make the key longer than the text it stands
        // for.
        if (folded.size() != text.size() || folded != simple || folded.compare(text, Qt::CaseInsensitive) != 0)
            ++disagreements;
    }
    EXPECT_EQ(disagreements, 0);
    EXPECT_EQ(db::FoldedKeys::fold(QStringLiteral(u"PEÑA Ǆ"), true), QStringLiteral(u"peña ǆ"));
    EXPECT_EQ(db::FoldedKeys::fold(QStringLiteral(u"PEÑA"), false), QStringLiteral(u"PEÑA"));
    // Null has to survive the folding, otherwise a null cell could no longer be told from an empty
    // one.
    EXPECT_TRUE(db::FoldedKeys::fold(QString(), true).isNull());
}

// ---- the rows change after a search ------------------------------------------------------

// Every case searches NOMBRE once (the keys are made), changes the rows, and searches again:
// the second search sees the rows as they are now.
struct ChangeCase {
    const char *name;
    std::function<void(db::ClientDataSet &, dbtest::FakeServer &)> change;
    const char *key;
    int row; // 0: not found
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChangeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ChangeCase &c, std::ostream *out) { *out << c.name; }

void setName(db::ClientDataSet &ds, const char *name)
{
    // Writes to the current row, so each case first calls edit(), insert() or append().
    ds.fieldByName(QStringLiteral("NOMBRE")).setAsString(QString::fromUtf8(name));
}

class LocateAfterChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(LocateAfterChange, SeesTheRowsAsTheyAreNow)
{
    const ChangeCase &c = GetParam();
    // Declared before the data set, which is given its address, so that it is destroyed after it.
    dbtest::FakeServer server;
    db::ClientDataSet ds;
    ds.setRemoteServer(&server);
    ds.setProviderName(QStringLiteral("DtsPNmDiZem"));
    ds.setSql({QStringLiteral("SELECT * FROM NM_DIZEM")});
    ds.open();
    // Besides making the keys, this search leaves the cursor on row 2, and the cases that call
    // edit() without moving first depend on that.
    ASSERT_TRUE(ds.locate(QStringLiteral("NOMBRE"), {txt("gar")}, both));
    ASSERT_EQ(ds.recNo(), 2);
    c.change(ds, server);
    EXPECT_EQ(ds.locate(QStringLiteral("NOMBRE"), {txt(c.key)}, both), c.row != 0);
    if (c.row != 0) {
        EXPECT_EQ(ds.recNo(), c.row);
    }
}

// Rows: Ana, gar, García, Garza.
INSTANTIATE_TEST_SUITE_P(Cases, LocateAfterChange,
    ::testing::Values(
        ChangeCase{"editPosted",
                   [](db::ClientDataSet &ds, dbtest::FakeServer &) {
                       ds.last();
                       ds.edit();
                       setName(ds, "Gamma");
                       ds.post();
                   },
                   "GAM", 4},
        // The search posts the pending row first, then looks at it.
        ChangeCase{"editPendingAtTheSearch",
                   [](db::ClientDataSet &ds, dbtest::FakeServer &) {
                       ds.edit();
                       setName(ds, "Gato");
                   },
                   "gat", 2},
        ChangeCase{"editCancelled",
                   [](db::ClientDataSet &ds, dbtest::FakeServer &) {
                       ds.edit();
                       setName(ds, "Zorro");
                       ds.cancel();
                   },
                   "gar", 2},
        ChangeCase{"insertedBefore",
                   [](db::ClientDataSet &ds, dbtest::FakeServer &) {
                       // The new row goes in front of Ana and matches "gar" itself. Keys kept from
                       // before would still answer 2, the old place of "gar".
                       ds.first();
                       ds.insert();
                       setName(ds, "Garbo");
                       ds.post();
                   },
                   "gar", 1},
        ChangeCase{"insertCancelled",
                   [](db::ClientDataSet &ds, dbtest::FakeServer &) {
                       ds.first();
                       ds.insert();
                       setName(ds, "Garbo");
                       ds.cancel();
                   },
                   "garb", 0},
        ChangeCase{"appended",
                   [](db::ClientDataSet &ds, dbtest::FakeServer &) {
                       ds.append();
                       setName(ds, "Zeta");
                       ds.post();
                   },
                   "ZET", 5},
        // Deleted and another row added: as many rows as before, every one after the first moved.
        ChangeCase{"deletedAndAppended",
                   [](db::ClientDataSet &ds, dbtest::FakeServer &) {
                       // Comparing the number of rows would not reveal this change: there are four
                       // before and after, but "gar" has moved from row 2 to row 1.
                       ds.first();
                       ds.deleteRecord();
                       ds.append();
                       setName(ds, "Anabel");
                       ds.post();
                   },
                   "gar", 1},
        ChangeCase{"refreshed",
                   [](db::ClientDataSet &ds, dbtest::FakeServer &server) {
                       // Index 2 is NOMBRE. Only the server's copy changes here; the data set sees
                       // the new name through refresh().
                       server.packet.rows[0][2] = QStringLiteral("Garfio");
                       ds.refresh();
                   },
                   "garf", 1},
        ChangeCase{"reopenedOnOtherRows",
                   [](db::ClientDataSet &ds, dbtest::FakeServer &server) {
                       ds.close();
                       // Swapped while the data set is closed, so after open() García is row 1 and
                       // Ana row 3, with the same number of rows as before.
                       std::swap(server.packet.rows[0], server.packet.rows[2]);
                       ds.open();
                   },
                   "gar", 1},
        ChangeCase{"deleted",
                   [](db::ClientDataSet &ds, dbtest::FakeServer &) {
                       ds.first();
                       ds.deleteRecord();
                   },
                   "gar", 1},
        // The server stored a name of its own in place of the one sent, after the rows were
        // searched with the name as posted.
        ChangeCase{"storedByTheServer",
                   [](db::ClientDataSet &ds, dbtest::FakeServer &server) {
                       ds.fieldByName(QStringLiteral("COD_EMPR")).setProviderKey(true);
                       ds.fieldByName(QStringLiteral("NRO_CONT")).setProviderKey(true);
                       // The server will answer with this value for column 2, NOMBRE, so the name
                       // in the data set changes without any edit on this side.
                       server.gives = std::pair<size_t, QVariant>{2, QStringLiteral(u"GÁRGOLA")};
                       ds.first();
                       ds.edit();
                       setName(ds, "Ana María");
                       ds.post();
                       // This search has to stand between post() and applyUpdates(), as it makes
                       // the keys from "Ana María", which the server's answer then replaces. A
                       // failing ASSERT leaves only this lambda; the test body goes on to its own
                       // search.
                       ASSERT_TRUE(ds.locate(QStringLiteral("NOMBRE"), {txt("ana m")}, both));
                       ds.applyUpdates();
                   },
                   "gárg", 1}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
