#include "DbTestSupport.h"
#include "platform/db/ClientDataSet.h"
#include "platform/db/ColumnStore.h"
#include "platform/db/DataSet.h"
#include "platform/core/Convert.h"

#include <QTimeZone>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <ctime>
#include <limits>
#include <optional>
#include <thread>

namespace {

using db::ColumnStore;
using db::FieldType;

// One column of a type, the cells appended by `fill`; each read back must be the variant
// listed, of the same type (QVariant's == would call 5 and 5.0 equal).
struct CellCase {
    const char *name;
    FieldType type;
    std::function<void(ColumnStore &)> fill;
    std::vector<QVariant> expected;
    FieldType typeAfter; // an untyped column's type from its values
};

void PrintTo(const CellCase &c, std::ostream *out) { *out << c.name; }

class StoredCells : public ::testing::TestWithParam<CellCase> {};

void expectCellsOf(const CellCase &c, const ColumnStore &store)
{
    ASSERT_EQ(store.rowCount(), static_cast<int>(c.expected.size()));
    EXPECT_EQ(store.columns()[0].type, c.typeAfter) << db::fieldTypeName(store.columns()[0].type).toStdString();
    for (int r = 0; r < store.rowCount(); ++r) {
        const QVariant cell = store.value(r, 0);
        const QVariant &want = c.expected[static_cast<size_t>(r)];
        EXPECT_EQ(cell.typeId(), want.typeId()) << "row " << r << ": " << cell.typeName();
        EXPECT_EQ(cell, want) << "row " << r;
        EXPECT_EQ(store.isNull(r, 0), !want.isValid()) << "row " << r;
    }
}

TEST_P(StoredCells, ReadBackAsGivenWithTheirType)
{
    const CellCase &c = GetParam();
    ColumnStore store({db::Column{QStringLiteral("C"), c.type, 8}});
    c.fill(store);
    expectCellsOf(c, store);
}

const CellCase &caseBefore(const CellCase &c);

// A query re-run fills the room its last result left: whatever that result held (another type,
// long texts, variants, moments), the new cells read as in a store of their own.
TEST_P(StoredCells, ReadBackAsGivenInTheRoomOfAnotherResult)
{
    const CellCase &c = GetParam();
    const CellCase &before = caseBefore(c);
    ColumnStore last({db::Column{QStringLiteral("C"), before.type, 8}});
    before.fill(last);
    last.appendText(QString(300, u'x')); // and a block of its own
    ColumnStore room = last.takeRoom();
    EXPECT_EQ(last.columnCount(), 0);
    EXPECT_EQ(last.rowCount(), 0);
    EXPECT_EQ(room.rowCount(), 0);
    room.refill({db::Column{QStringLiteral("C"), c.type, 8}});
    c.fill(room);
    expectCellsOf(c, room);
    // A room of another width is made anew.
    ColumnStore wider = ColumnStore(room).takeRoom();
    wider.refill({db::Column{QStringLiteral("A"), FieldType::Integer, 0}, db::Column{QStringLiteral("B"), FieldType::String, 0}});
    wider.appendInt(7);
    wider.appendText(QStringView(u"siete"));
    ASSERT_EQ(wider.rowCount(), 1);
    EXPECT_EQ(wider.value(0, 0), QVariant(7));
    EXPECT_EQ(wider.value(0, 1), QVariant(QStringLiteral("siete")));
}

// Handed into a room that still holds another (a dataset whose last room was never taken), the
// room is the new one: the old goes, the store is left empty, and the room fills as its own.
TEST(ColumnStoreRoom, HandedIntoAnEarlierRoomReplacesIt)
{
    ColumnStore earlier({db::Column{QStringLiteral("OLD"), FieldType::String, 0}});
    earlier.appendText(QString(300, u'x'));
    ColumnStore room = earlier.takeRoom();
    ColumnStore last({db::Column{QStringLiteral("A"), FieldType::Integer, 0}, db::Column{QStringLiteral("B"), FieldType::String, 0}});
    last.appendInt(1);
    last.appendText(QString(300, u'y'));
    last.giveRoomTo(room);
    EXPECT_EQ(last.columnCount(), 0);
    EXPECT_EQ(last.rowCount(), 0);
    ASSERT_EQ(room.columnCount(), 2);
    EXPECT_EQ(room.columns()[0].name, QStringLiteral("A"));
    EXPECT_EQ(room.rowCount(), 0);
    room.refill({db::Column{QStringLiteral("A"), FieldType::Integer, 0}, db::Column{QStringLiteral("B"), FieldType::String, 0}});
    room.appendInt(2);
    room.appendText(QStringView(u"dos"));
    ASSERT_EQ(room.rowCount(), 1);
    EXPECT_EQ(room.value(0, 0), QVariant(2));
    EXPECT_EQ(room.value(0, 1), QVariant(QStringLiteral("dos")));
}

// Cells put into a room itself before it is refilled (a whole row, or a row's first cell put by
// its place and never ended) are gone after the refill: the room reads as a store of its own.
TEST(ColumnStoreRoom, CellsPutIntoTheRoomItselfGoWithTheRefill)
{
    const std::vector<db::Column> columns{db::Column{QStringLiteral("A"), FieldType::Integer, 0},
                                          db::Column{QStringLiteral("B"), FieldType::String, 0}};
    for (const bool wholeRow : {true, false}) {
        ColumnStore last(columns);
        last.appendInt(1);
        last.appendText(QStringView(u"uno"));
        ColumnStore room = last.takeRoom();
        if (wholeRow) {
            room.appendInt(9);
            room.appendText(QString(40, u'z'));
        } else {
            room.putUtf8(1, "nueve", 5); // the last column's cell of a row never ended
        }
        room.refill(columns);
        EXPECT_EQ(room.rowCount(), 0) << wholeRow;
        room.appendInt(2);
        room.appendText(QStringView(u"dos"));
        ASSERT_EQ(room.rowCount(), 1) << wholeRow;
        EXPECT_EQ(room.value(0, 0), QVariant(2)) << wholeRow;
        EXPECT_EQ(room.value(0, 1), QVariant(QStringLiteral("dos"))) << wholeRow;
        EXPECT_FALSE(room.isNull(0, 0)) << wholeRow;
    }
}

const QString kAccented = QString::fromUtf8("García Núñez € 𝄞");

// Texts that put a byte beyond ASCII (a letter, an invalid byte) at each place the widening
// reads by block: texts of one to three bytes, and the first and the overlapping last block
// of sixteen.
const QByteArray kBlockTexts[] = {"a", "ab", "abc", "\xC3\xB1", "a\xC3\xB1", "\xFF", "a\xFF" "b", "ab\xFF",
                                  "0123456789abcdef", "\xC3\xB1" "23456789abcdef", "0123456789abcde\xC3\xB1",
                                  "0123456789abcdefgh\xFF", "0123456789abcdefghijklmnopqrstuvwxyz\xC3\xA1"};

std::vector<QVariant> decodedBlockTexts()
{
    std::vector<QVariant> decoded;
    for (const QByteArray &text : kBlockTexts)
        decoded.emplace_back(QString::fromUtf8(text));
    return decoded;
}

const CellCase kCells[] = {
    // Null and the empty text are two things; fixed-length text loses its trailing blanks
    // only, and a blank cell is an empty text, not a null.
    {"FixedTextTrimmedOnce", FieldType::FixedChar,
     [](ColumnStore &s) {
         s.appendUtf8("AB  ", 4);
         s.appendUtf8("    ", 4);
         s.appendNull();
         s.appendText(u"  x ");
         s.appendUtf8("", 0);
     },
     {QStringLiteral("AB"), QString(""), QVariant(), QStringLiteral("  x"), QString("")}, FieldType::FixedChar},
    // The blanks of a wide column are passed over in blocks: runs on both sides of a block's
    // edge, a blank inside the text, and a cell of blanks only.
    {"WideFixedTextTrimmed", FieldType::FixedChar,
     [](ColumnStore &s) {
         for (const QByteArray &text : {QByteArray("a") + QByteArray(7, ' '), QByteArray("a") + QByteArray(8, ' '),
                                        QByteArray("ab c") + QByteArray(17, ' '), QByteArray(24, ' '),
                                        QByteArray(15, 'x') + QByteArray(" y") + QByteArray(250, ' ')})
             s.appendUtf8(text.constData(), text.size());
     },
     {QStringLiteral("a"), QStringLiteral("a"), QStringLiteral("ab c"), QString(""),
      QString(15, u'x') + QStringLiteral(" y")},
     FieldType::FixedChar},
    {"PlainTextKeepsItsBlanks", FieldType::String,
     [](ColumnStore &s) {
         s.appendUtf8("AB  ", 4);
         s.appendNull();
         s.appendUtf8("", 0);
     },
     {QStringLiteral("AB  "), QVariant(), QString("")}, FieldType::String},
    {"TextBeyondAscii", FieldType::String,
     [](ColumnStore &s) {
         const QByteArray utf8 = kAccented.toUtf8();
         s.appendUtf8(utf8.constData(), utf8.size());
         s.appendText(QStringView(kAccented));
     },
     {kAccented, kAccented}, FieldType::String},
    {"TextBeyondAsciiAtEachBlock", FieldType::String,
     [](ColumnStore &s) {
         for (const QByteArray &text : kBlockTexts)
             s.appendUtf8(text.constData(), text.size());
     },
     decodedBlockTexts(), FieldType::String},
    {"Int32Edges", FieldType::Integer,
     [](ColumnStore &s) {
         s.appendInt(std::numeric_limits<qint32>::min());
         s.appendNull();
         s.appendInt(0);
         s.appendInt(std::numeric_limits<qint32>::max());
     },
     {QVariant(std::numeric_limits<qint32>::min()), QVariant(), QVariant(0), QVariant(std::numeric_limits<qint32>::max())},
     FieldType::Integer},
    {"Int64Edges", FieldType::Unknown,
     [](ColumnStore &s) {
         s.appendNull();
         s.appendInt64(std::numeric_limits<qint64>::min());
         s.appendInt64(std::numeric_limits<qint64>::max());
     },
     {QVariant(), QVariant(std::numeric_limits<qint64>::min()), QVariant(std::numeric_limits<qint64>::max())},
     FieldType::Float},
    {"Doubles", FieldType::Float,
     [](ColumnStore &s) {
         s.appendDouble(-0.5);
         s.appendNull();
         s.appendDouble(1e300);
     },
     {QVariant(-0.5), QVariant(), QVariant(1e300)}, FieldType::Float},
    {"BlobWithZeroBytes", FieldType::Blob,
     [](ColumnStore &s) {
         s.appendBytes("a\0b", 3);
         s.appendBytes("", 0);
         s.appendNull();
     },
     {QByteArray("a\0b", 3), QByteArray(""), QVariant()}, FieldType::Blob},
    // A text in an integer column (SQLite keeps what it is given): every cell stays as it came.
    {"TypedColumnMeetsAStranger", FieldType::Integer,
     [](ColumnStore &s) {
         s.appendInt(7);
         s.appendNull();
         s.appendUtf8("siete", 5);
         s.appendInt(8);
     },
     {QVariant(7), QVariant(), QVariant(QStringLiteral("siete")), QVariant(8)}, FieldType::Integer},
    // An untyped column (an expression): integers among reals are reals, other mixtures text.
    {"UntypedIntegersThenReal", FieldType::Unknown,
     [](ColumnStore &s) {
         s.appendNull();
         s.appendInt(1);
         s.appendDouble(2.5);
         s.appendInt(3);
     },
     {QVariant(), QVariant(1.0), QVariant(2.5), QVariant(3.0)}, FieldType::Float},
    {"UntypedIntegerThenText", FieldType::Unknown,
     [](ColumnStore &s) {
         s.appendInt(1);
         s.appendUtf8("dos", 3);
         s.appendDouble(2.5);
     },
     {QVariant(QStringLiteral("1")), QVariant(QStringLiteral("dos")), QVariant(QStringLiteral("2.5"))},
     FieldType::String},
    {"UntypedAllNull", FieldType::Unknown,
     [](ColumnStore &s) {
         s.appendNull();
         s.appendNull();
     },
     {QVariant(), QVariant()}, FieldType::Unknown},
};

const CellCase &caseBefore(const CellCase &c)
{
    size_t at = 0;
    while (std::strcmp(kCells[at].name, c.name) != 0)
        ++at;
    return kCells[(at + std::size(kCells) - 1) % std::size(kCells)];
}

INSTANTIATE_TEST_SUITE_P(Cases, StoredCells, ::testing::ValuesIn(kCells),
                         [](const auto &info) { return std::string(info.param.name); });

// A text cell of a one-column row, appended or put at its column's place (as a reader that
// knows its columns does): both ways read back the same.
enum class Way { Append, Put };
const Way kWays[] = {Way::Append, Way::Put};

// The store ready for a pass of `rows` rows: the second pass fills the room the first one's
// rows left, as a query re-run takes it.
void startPass(ColumnStore &store, const std::vector<db::Column> &columns, int pass, bool reserved, qsizetype rows)
{
    if (pass == 1) {
        ColumnStore room = store.takeRoom();
        room.refill(columns);
        store = std::move(room);
    }
    if (reserved)
        store.reserveRows(rows);
}

void addUtf8(ColumnStore &store, Way way, const char *text, qsizetype length)
{
    if (way == Way::Append) {
        store.appendUtf8(text, length);
        return;
    }
    store.putUtf8(0, text, length);
    store.endRow();
}

// Every byte sequence, valid or not, reads as Qt's decoder reads it, in a plain and in a
// fixed-length column.
TEST(ColumnStoreText, Utf8ReadsAsQtDecodesIt)
{
    const QByteArray texts[] = {
        "Bogot\xC3\xA1 - Sede", "\xC3\xB1" "and\xC3\xBA", "\xC3", "a\xC3", "\xC3" "A", "\xC0\x80", "\xC1\xBF",
        "\xDF\xBF", "\xE2\x82\xAC 5", "\xF0\x9D\x84\x9E", "\xED\xA0\x80", "\x80 suelto", "\xC3\xA1\xFF\xC3\xA9",
        "\xC3\xA1\xE2\x82\xAC\xC3\xA9", "\xC3\xA1   ", "\xF4\x90\x80\x80"};
    for (const Way way : kWays)
        for (const FieldType type : {FieldType::String, FieldType::FixedChar}) {
            ColumnStore store({db::Column{QStringLiteral("C"), type, 0}});
            store.reserveRows(std::size(texts)); // room enough: every text is put in place
            for (const QByteArray &text : texts)
                addUtf8(store, way, text.constData(), text.size());
            ASSERT_EQ(store.rowCount(), static_cast<int>(std::size(texts)));
            for (int r = 0; r < store.rowCount(); ++r) {
                const QString qt = QString::fromUtf8(texts[r]);
                EXPECT_EQ(store.text(r, 0), type == FieldType::FixedChar ? core::trimRight(qt) : qt) << "row " << r;
            }
        }
}

// ASCII is widened a block at a time, the last block overlapping the one before: every length
// around the blocks' edges, with a letter beyond ASCII at each place in turn.
TEST(ColumnStoreText, EveryLengthAndEveryPlaceOfAnAccentReadsWhole)
{
    for (const Way way : kWays)
        for (const FieldType type : {FieldType::String, FieldType::FixedChar}) {
            ColumnStore store({db::Column{QStringLiteral("C"), type, 0}});
            std::vector<QString> expected;
            for (int length = 0; length <= 19; ++length) {
                QString plain;
                for (int i = 0; i < length; ++i)
                    plain += QChar(u'a' + i);
                expected.push_back(plain);
                for (int at = 0; at < length; ++at) {
                    QString accented = plain;
                    accented[at] = u'ñ';
                    expected.push_back(accented);
                }
            }
            for (const QString &text : expected) {
                const QByteArray utf8 = text.toUtf8();
                addUtf8(store, way, utf8.constData(), utf8.size());
            }
            ASSERT_EQ(store.rowCount(), static_cast<int>(expected.size()));
            for (int r = 0; r < store.rowCount(); ++r)
                EXPECT_EQ(store.text(r, 0), expected[static_cast<size_t>(r)]) << "row " << r;
        }
}

// A fixed-length text loses its trailing blanks and nothing else, whatever its length and the
// number of its blanks (they are passed over several bytes at a time): blanks inside and before
// it stay, a text of blanks only becomes empty.
TEST(ColumnStoreText, FixedTextLosesExactlyItsTrailingBlanks)
{
    const std::string letters = "a b\xC3\xB1" "cd  e fgh ij  klmn o pq rst uvw xyz 0123 456 789 AB";
    for (const Way way : kWays) {
        ColumnStore store({db::Column{QStringLiteral("C"), FieldType::FixedChar, 0}});
        std::vector<std::string> bodies;
        for (size_t length = 0; length <= 44; ++length)
            for (size_t blanks = 0; blanks <= 44; ++blanks) {
                // The body ends in a character that is no blank; "  x" starts with blanks.
                std::string body = length == 0 ? std::string() : (length % 5 == 0 ? "  " : "") + letters.substr(0, length - 1) + 'z';
                const std::string text = body + std::string(blanks, ' ');
                addUtf8(store, way, text.data(), static_cast<qsizetype>(text.size()));
                bodies.push_back(std::move(body));
            }
        ASSERT_EQ(store.rowCount(), static_cast<int>(bodies.size()));
        for (int r = 0; r < store.rowCount(); ++r)
            EXPECT_EQ(store.text(r, 0), QString::fromUtf8(bodies[size_t(r)])) << "row " << r;
    }
}

// A column of texts of one length keeps no ends until a cell of another length comes (or a null
// that would cost more than an end); every change of length, at every row it can come, reads
// back each cell as it was given: appended, put, in reserved room and in a re-run's room, through
// every read, and as text of UTF-16 given through a packet.
TEST(ColumnStoreText, TextsOfOneLengthReadBackThroughEveryChangeOfLength)
{
    using Cell = std::optional<std::string>;
    const Cell null;
    const std::string longText(300, 'x');
    const std::string accent = "\xC3\xB1u"; // two characters, as "ab"
    const struct {
        const char *name;
        std::vector<Cell> cells;
    } cases[] = {
        {"codes", {"G001", "G002", "G003", "G004"}},
        {"flags with nulls", {"S", null, "N", null, null, "S"}},
        {"nulls then flags", {null, null, "S", "N", null}},
        {"nulls then codes", {null, null, "G001", "G002"}},
        {"all null", {null, null, null}},
        {"codes then a null", {"G001", "G002", null, "G003"}},
        {"another length second", {"01", "1", "02"}},
        {"another length last", {"01", "02", "03", "1"}},
        {"empties, a null, a text", {"", "", null, "ab", "ab"}},
        {"a null, an empty, a text", {null, "", "ab"}},
        {"empties only", {"", "", ""}},
        {"an accent of the same length", {"ab", accent, "cd", accent}},
        {"long texts", {longText, longText, "ab"}},
        {"blanks trimmed to one length", {"ab  ", "cd", "ef "}},
    };
    const auto expectedOf = [](const Cell &cell, FieldType type) {
        if (!cell)
            return QString();
        const QString text = QString::fromStdString(*cell);
        return type == FieldType::FixedChar ? core::trimRight(text) : text;
    };
    for (const auto &c : cases)
        for (const Way way : kWays)
            for (const FieldType type : {FieldType::String, FieldType::FixedChar})
                for (const bool reserved : {false, true}) {
                    const std::vector<db::Column> columns{db::Column{QStringLiteral("C"), type, 0}};
                    ColumnStore store(columns);
                    for (int pass = 0; pass < 2; ++pass) {
                        startPass(store, columns, pass, reserved, static_cast<qsizetype>(c.cells.size()));
                        for (const Cell &cell : c.cells) {
                            if (!cell && way == Way::Append)
                                store.appendNull();
                            else if (!cell) {
                                store.putNull(0);
                                store.endRow();
                            } else
                                addUtf8(store, way, cell->data(), qsizetype(cell->size()));
                        }
                        ASSERT_EQ(store.rowCount(), static_cast<int>(c.cells.size())) << c.name;
                        for (int r = 0; r < store.rowCount(); ++r) {
                            const Cell &cell = c.cells[size_t(r)];
                            const QString want = expectedOf(cell, type);
                            const auto where = [&] { return std::string(c.name) + ", row " + std::to_string(r); };
                            EXPECT_EQ(store.isNull(r, 0), !cell) << where();
                            EXPECT_EQ(store.textAt(r, 0), want) << where();
                            EXPECT_EQ(store.text(r, 0), want) << where();
                            EXPECT_EQ(store.value(r, 0), cell ? QVariant(want) : QVariant()) << where();
                        }
                        // The same cells as a packet of variants, and a copy of the store.
                        db::RowSet packet;
                        packet.columns = columns;
                        for (const Cell &cell : c.cells)
                            packet.rows.push_back({cell ? QVariant(QString::fromStdString(*cell)) : QVariant()});
                        const ColumnStore fromPacket(packet);
                        const ColumnStore copy = store;
                        for (int r = 0; r < store.rowCount(); ++r) {
                            const QString want = expectedOf(c.cells[size_t(r)], type);
                            EXPECT_EQ(fromPacket.text(r, 0), want) << c.name << ", packet row " << r;
                            EXPECT_EQ(copy.textAt(r, 0), want) << c.name << ", copy row " << r;
                        }
                    }
                }
}

// One cell of a one-column row of the type, its value told by the row, appended or put.
void addCell(ColumnStore &store, Way way, FieldType type, int row, bool null)
{
    if (way == Way::Append) {
        if (null)
            store.appendNull();
        else if (type == FieldType::Integer)
            store.appendInt(row);
        else if (type == FieldType::Float)
            store.appendDouble(row / 4.0);
        else if (type == FieldType::DateTime)
            store.appendDateTime(qint64(row) * 1000, 3600);
        else
            store.appendUtf8("ab", 2);
        return;
    }
    if (null)
        store.putNull(0);
    else if (type == FieldType::Integer)
        store.putInt(0, row);
    else if (type == FieldType::Float)
        store.putDouble(0, row / 4.0);
    else if (type == FieldType::DateTime)
        store.putWallClock(0, qint64(row) * 1000);
    else
        store.putUtf8(0, "ab", 2);
    store.endRow();
}

// A column keeps null bits only as far as its last null: nulls first, last, around each byte of
// bits, one far after the others and none at all read back at their rows only, appended or put,
// in the room a large result reserves and in none, and again in the room the rows leave.
TEST(ColumnStoreNulls, EveryPlaceOfANullReadsBackAtItsRowOnly)
{
    constexpr int kRows = 100;
    const std::vector<std::vector<int>> places = {
        {}, {0}, {kRows - 1}, {7, 8, 9}, {15, 16, 63, 64, 65}, {3, 90}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
    const FieldType types[] = {FieldType::Integer, FieldType::Float, FieldType::String, FieldType::FixedChar,
                               FieldType::DateTime};
    for (const Way way : kWays)
        for (const bool reserved : {false, true})
            for (const FieldType type : types)
                for (const std::vector<int> &nulls : places) {
                    const std::vector<db::Column> columns{db::Column{QStringLiteral("C"), type, 0}};
                    ColumnStore store(columns);
                    for (int pass = 0; pass < 2; ++pass) {
                        startPass(store, columns, pass, reserved, kRows);
                        const auto isNullRow = [&nulls](int r) { return std::find(nulls.begin(), nulls.end(), r) != nulls.end(); };
                        for (int r = 0; r < kRows; ++r)
                            addCell(store, way, type, r, isNullRow(r));
                        ASSERT_EQ(store.rowCount(), kRows);
                        for (int r = 0; r < kRows; ++r) {
                            EXPECT_EQ(store.isNull(r, 0), isNullRow(r)) << "row " << r << ", pass " << pass;
                            EXPECT_EQ(store.value(r, 0).isNull(), isNullRow(r)) << "row " << r << ", pass " << pass;
                        }
                    }
                }
}

TEST(ColumnStoreMoments, KeepTheInstantAndTheOffsetOfTheirWallClock)
{
    ColumnStore store({db::Column{QStringLiteral("ACT_HORA"), FieldType::DateTime, 0}});
    const QDateTime bogota(QDate(2026, 1, 5), QTime(10, 0, 0, 250), Qt::OffsetFromUTC, -5 * 3600);
    store.appendDateTime(bogota.toMSecsSinceEpoch(), bogota.offsetFromUtc());
    const QDateTime wall(QDate(2026, 7, 1), QTime(23, 59, 59, 999), Qt::UTC);
    store.appendWallClock(wall.toMSecsSinceEpoch());
    store.appendNull();

    const QDateTime first = store.value(0, 0).toDateTime();
    EXPECT_EQ(first, bogota);
    EXPECT_EQ(first.offsetFromUtc(), -5 * 3600);
    EXPECT_EQ(first.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), QStringLiteral("2026-01-05 10:00:00.250"));
    // The wall clock read back is the local moment of that date and time, whatever the zone.
    const QDateTime second = store.value(1, 0).toDateTime();
    EXPECT_EQ(second, QDateTime(QDate(2026, 7, 1), QTime(23, 59, 59, 999)));
    EXPECT_EQ(second.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), QStringLiteral("2026-07-01 23:59:59.999"));
    EXPECT_TRUE(store.value(2, 0).isNull());
}

// A wall clock's offset is asked when its cell is read: the same milliseconds as a moment of UTC
// and as a local wall clock are two moments, read again the same, and a wall clock read on a
// thread of its own keeps the offset of its own hour.
TEST(ColumnStoreMoments, AWallClockReadsAsTheLocalMomentOfItsOwnHour)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Madrid");
    tzset();
    const qint64 winter = QDateTime(QDate(2026, 1, 5), QTime(9, 30), Qt::UTC).toMSecsSinceEpoch();
    const qint64 summer = QDateTime(QDate(2026, 7, 5), QTime(9, 30), Qt::UTC).toMSecsSinceEpoch();
    ColumnStore store({db::Column{QStringLiteral("ACT_HORA"), FieldType::DateTime, 0}});
    store.appendDateTime(winter, 0);
    store.appendWallClock(winter);
    store.appendWallClock(summer);
    store.appendWallClock(winter);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(store.value(0, 0).toDateTime(), QDateTime(QDate(2026, 1, 5), QTime(9, 30), Qt::UTC));
        EXPECT_EQ(store.value(1, 0).toDateTime(), QDateTime(QDate(2026, 1, 5), QTime(8, 30), Qt::UTC));
        EXPECT_EQ(store.value(1, 0).toDateTime().offsetFromUtc(), 3600);
        EXPECT_EQ(store.value(2, 0).toDateTime().offsetFromUtc(), 7200);
        EXPECT_EQ(store.value(3, 0).toDateTime(), store.value(1, 0).toDateTime());
    }
    QDateTime onThread;
    std::thread([&] { onThread = ColumnStore(store).value(2, 0).toDateTime(); }).join();
    EXPECT_EQ(onThread, QDateTime(QDate(2026, 7, 5), QTime(7, 30), Qt::UTC));
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

// A column of moments of one offset keeps it once; a moment of another offset, at any row, gives
// every cell its own from then on: each reads back as given, appended or put, in reserved room and
// in a re-run's room, and in a copy.
TEST(ColumnStoreMoments, EachReadsWithItsOwnOffsetThroughEveryChangeOfOffset)
{
    struct Cell {
        enum { Null, Wall, Fixed } kind;
        qint64 msecs = 0;
        int offset = 0;
    };
    const Cell null{Cell::Null};
    const auto wall = [](qint64 msecs) { return Cell{Cell::Wall, msecs}; };
    const auto fixed = [](qint64 msecs, int offset) { return Cell{Cell::Fixed, msecs, offset}; };
    constexpr qint64 kDay = 86400000;
    const qint64 jan = QDateTime(QDate(2024, 1, 15), QTime(9, 30), Qt::UTC).toMSecsSinceEpoch();
    const struct {
        const char *name;
        std::vector<Cell> cells;
    } cases[] = {
        {"wall clocks", {wall(jan), wall(jan + kDay), null, wall(jan + 2 * kDay)}},
        {"one offset", {fixed(jan, 3600), fixed(jan + kDay, 3600), null}},
        {"nulls then one offset", {null, null, fixed(jan, -5 * 3600), fixed(jan + 1, -5 * 3600)}},
        {"another offset second", {fixed(jan, 3600), fixed(jan + kDay, 7200), fixed(jan + 2 * kDay, 3600)}},
        {"a fixed moment after wall clocks", {wall(jan), null, wall(jan + kDay), fixed(jan + kDay, 0)}},
        {"a wall clock after fixed moments", {fixed(jan, 0), fixed(jan, 0), wall(jan)}},
        {"every change", {null, fixed(jan, 3600), null, fixed(jan, -3600), wall(jan), null, fixed(jan, 3600)}},
    };
    const auto expectedOf = [](const Cell &cell) {
        switch (cell.kind) {
        case Cell::Null:
            return QVariant();
        case Cell::Wall: {
            const QDateTime clock = QDateTime::fromMSecsSinceEpoch(cell.msecs, Qt::UTC);
            return QVariant(QDateTime(clock.date(), clock.time()));
        }
        case Cell::Fixed:
            break;
        }
        return QVariant(QDateTime::fromMSecsSinceEpoch(cell.msecs, Qt::OffsetFromUTC, cell.offset));
    };
    const std::vector<db::Column> columns{db::Column{QStringLiteral("C"), FieldType::DateTime, 0}};
    for (const auto &c : cases)
        for (const Way way : kWays)
            for (const bool reserved : {false, true}) {
                ColumnStore store(columns);
                for (int pass = 0; pass < 2; ++pass) {
                    startPass(store, columns, pass, reserved, static_cast<qsizetype>(c.cells.size()));
                    for (const Cell &cell : c.cells) {
                        // A fixed moment has no put of its own: appended in both ways.
                        if (cell.kind == Cell::Fixed)
                            store.appendDateTime(cell.msecs, cell.offset);
                        else if (way == Way::Append)
                            cell.kind == Cell::Null ? store.appendNull() : store.appendWallClock(cell.msecs);
                        else {
                            cell.kind == Cell::Null ? store.putNull(0) : store.putWallClock(0, cell.msecs);
                            store.endRow();
                        }
                    }
                    const ColumnStore copy = store;
                    ASSERT_EQ(store.rowCount(), static_cast<int>(c.cells.size())) << c.name;
                    for (int r = 0; r < store.rowCount(); ++r) {
                        const QVariant want = expectedOf(c.cells[size_t(r)]);
                        for (const ColumnStore *read : {static_cast<const ColumnStore *>(&store), &copy}) {
                            const QVariant got = read->value(r, 0);
                            EXPECT_EQ(got.isNull(), want.isNull()) << c.name << ", row " << r;
                            EXPECT_EQ(got.toDateTime(), want.toDateTime()) << c.name << ", row " << r;
                            EXPECT_EQ(got.toDateTime().offsetFromUtc(), want.toDateTime().offsetFromUtc())
                                << c.name << ", row " << r;
                        }
                    }
                }
            }
}

// The local offset of each hour is kept once asked: over more distinct hours than are kept at a
// time, in a zone whose clock changes twice a year, every moment keeps the offset of its own hour.
// On a thread of its own, whose offsets no other test has asked for.
TEST(ColumnStoreMoments, EveryHourOfYearsOfClockChangesKeepsItsOwnOffset)
{
    const QByteArray zone = qgetenv("TZ");
    qputenv("TZ", "Europe/Madrid");
    tzset();
    constexpr int kHours = 70000; // eight years
    const QDateTime start(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
    std::vector<QDateTime> read;
    std::thread([&] {
        ColumnStore store({db::Column{QStringLiteral("ACT_HORA"), FieldType::DateTime, 0}});
        for (int h = 0; h < kHours; ++h) // each hour twice, the second time after its neighbours
            store.appendWallClock(start.addSecs(qint64(h) * 3600 + (h % 60) * 60).toMSecsSinceEpoch());
        for (int h = kHours - 1; h >= 0; h -= 7)
            store.appendWallClock(start.addSecs(qint64(h) * 3600).toMSecsSinceEpoch());
        for (int r = 0; r < store.rowCount(); ++r)
            read.push_back(store.value(r, 0).toDateTime());
    }).join();
    const auto offsetOfHour = [](const QDateTime &wall) {
        return QDateTime(wall.date(), QTime(wall.time().hour(), 0)).offsetFromUtc();
    };
    int wrong = 0;
    for (const QDateTime &moment : read)
        wrong += moment.offsetFromUtc() != offsetOfHour(moment) ? 1 : 0;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(read[0].offsetFromUtc(), 3600);
    EXPECT_EQ(read[24 * 200].offsetFromUtc(), 7200); // July 2020
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
    tzset();
}

TEST(ColumnStoreMoments, AMomentOfAnotherKindInAPacketMadeByHandStaysAsItWas)
{
    db::RowSet rows;
    rows.columns = {{QStringLiteral("T"), FieldType::DateTime, 0}};
    const QDateTime local(QDate(2024, 3, 1), QTime(8, 30));
    const QDateTime utc(QDate(2024, 3, 1), QTime(8, 30), Qt::UTC);
    rows.rows = {{local}, {utc}};
    const ColumnStore store(std::move(rows));
    EXPECT_EQ(store.value(0, 0).toDateTime().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(store.value(1, 0).toDateTime().timeSpec(), Qt::UTC);
    EXPECT_EQ(store.value(1, 0).toDateTime(), utc);
}

TEST(ColumnStoreRows, APacketOfRowsOfAnotherWidthIsRefused)
{
    db::RowSet rows;
    rows.columns = {{QStringLiteral("A"), FieldType::Integer, 0}, {QStringLiteral("B"), FieldType::Integer, 0}};
    rows.rows = {{1, 2}, {3}};
    EXPECT_EQ(dbtest::errorOf([&] { ColumnStore store(rows); }),
              QStringLiteral("Los datos recibidos del servidor están mal formados: la fila 2 tiene 1 valores para 2 columnas"));
}

TEST(ColumnStoreRows, ARowHalfAppendedIsNotARowAndTheDataSetRefusesIt)
{
    // A server that stops in the middle of a row hands over a store the dataset refuses whole.
    struct HalfServer : dbtest::FakeServer {
        db::ColumnStore open(const QString &, const QString &, const db::Params &) override
        {
            db::ColumnStore store({{QStringLiteral("A"), FieldType::Integer, 0}, {QStringLiteral("B"), FieldType::Integer, 0}});
            store.appendInt(1);
            store.appendInt(2);
            store.appendInt(3);
            return store;
        }
    } server;
    db::ClientDataSet ds;
    ds.setName(QStringLiteral("QryX"));
    ds.setProviderName(QStringLiteral("DtsPX"));
    ds.setRemoteServer(&server);
    EXPECT_EQ(dbtest::errorOf([&] { ds.open(); }), QStringLiteral("QryX: Los datos recibidos del servidor están mal formados"));
    EXPECT_FALSE(ds.isActive());
}

TEST(ColumnStoreRows, AConvertedColumnTakesItsFieldsFormOnce)
{
    // An untyped column that the values made Float, under a persistent Integer field.
    ColumnStore store({db::Column{QStringLiteral("N"), FieldType::Unknown, 0}});
    store.appendDouble(2.0);
    store.appendNull();
    store.convertColumn(0, db::Column{QStringLiteral("N"), FieldType::Integer, 0},
                        [](const QVariant &v) { return v.isValid() ? QVariant(static_cast<int>(v.toDouble())) : v; });
    EXPECT_EQ(store.kind(0), ColumnStore::Kind::Int32);
    EXPECT_EQ(store.value(0, 0), QVariant(2));
    EXPECT_EQ(store.value(0, 0).typeId(), QMetaType::Int);
    EXPECT_TRUE(store.isNull(1, 0));
}

// Rows of the store and rows with values of their own side by side, through a run of edits,
// cancels, posts, deletes and inserts that reuses the places of rows gone: after each step every
// row reads what a plain list of rows says it holds.
TEST(ColumnStoreRows, RowsOfTheStoreAndTouchedRowsStayApartThroughEveryEdit)
{
    db::DataSet ds;
    ds.setRowSet(dbtest::sampleRows());
    ds.open();
    const auto name = [&]() -> db::Field & { return ds.fieldByName(QStringLiteral("NOMBRE")); };
    std::vector<QString> model = {QStringLiteral("Ana"), QStringLiteral("gar"), QString::fromUtf8("García"),
                                  QStringLiteral("Garza")};
    const auto check = [&](const char *step) {
        ASSERT_EQ(ds.recordCount(), static_cast<int>(model.size())) << step;
        for (int r = 0; r < ds.recordCount(); ++r)
            EXPECT_EQ(ds.valueAt(r, name()).toString(), model[static_cast<size_t>(r)]) << step << ", row " << r;
    };
    const auto setName = [&](const char *text) { name().setAsString(QString::fromUtf8(text)); };

    ds.moveBy(1);
    ds.edit();
    setName("cambiado");
    ds.cancel();
    check("an edit cancelled");

    ds.edit();
    setName("Beto");
    ds.post();
    model[1] = QStringLiteral("Beto");
    check("an edit posted");

    ds.edit();
    setName("otra vez");
    ds.cancel();
    check("a posted row edited again and cancelled");

    ds.append();
    setName("Nuevo");
    ds.post();
    model.push_back(QStringLiteral("Nuevo"));
    check("a row appended");

    ds.first();
    ds.moveBy(1);
    ds.deleteRecord(); // the edited row: its place among the touched rows is free again
    model.erase(model.begin() + 1);
    check("a touched row deleted");

    ds.insert();
    setName("Insertado");
    ds.post();
    model.insert(model.begin() + 1, QStringLiteral("Insertado"));
    check("a row inserted in the place freed");

    ds.append();
    ds.cancel();
    check("an append cancelled");
    ds.last();
    EXPECT_EQ(name().asString(), QStringLiteral("Nuevo"));
}

} // namespace
