// The CSV reader: records as RFC 4180 has them, and each fault of a file with its line and its
// column (the field's number).
#include "exchange/CsvReader.h"
#include "exchange/FileError.h"
#include "tests/support/QtPrinters.h"
#include "platform/core/Error.h"

#include <gtest/gtest.h>

namespace {

using exchange::CsvTable;
using exchange::FileError;
using exchange::readCsv;

std::vector<std::vector<QString>> fieldsOf(const CsvTable &table)
{
    std::vector<std::vector<QString>> all;
    for (const auto &record : table.records)
        all.push_back(table.texts(record));
    return all;
}

std::vector<int> linesOf(const CsvTable &table)
{
    std::vector<int> lines;
    for (const auto &record : table.records)
        lines.push_back(record.line);
    return lines;
}

TEST(CsvReader, QuotedFieldsHoldSeparatorsQuotesAndLineEnds)
{
    const CsvTable table = readCsv("a;b;c\r\n\"x;y\";\"say \"\"hi\"\"\";\"two\r\nlines\"\r\nlast;;end");

    EXPECT_EQ(table.delimiter, ';');
    EXPECT_EQ(fieldsOf(table), (std::vector<std::vector<QString>>{{"a", "b", "c"},
                                                                   {"x;y", "say \"hi\"", "two\r\nlines"},
                                                                   {"last", "", "end"}}));
    // A record is known by the line it begins on: the quoted line end moves the next one on.
    EXPECT_EQ(linesOf(table), (std::vector<int>{1, 2, 4}));
}

TEST(CsvReader, ALineInsideAQuotedFieldIsPartOfItsText)
{
    // The middle lines have no quote of their own: they still belong to the field opened above.
    const CsvTable table = readCsv("a;b\r\n\"one\r\nplain; line\r\n\r\nend\";x\r\nc;d\r\n");

    EXPECT_EQ(fieldsOf(table), (std::vector<std::vector<QString>>{
                                   {"a", "b"}, {"one\r\nplain; line\r\n\r\nend", "x"}, {"c", "d"}}));
    EXPECT_EQ(linesOf(table), (std::vector<int>{1, 2, 6}));
}

TEST(CsvReader, BlanksBelongToTheFieldAndEmptyLinesAreLeftOut)
{
    const CsvTable table = readCsv("\xEF\xBB\xBF" "a, b \n\n , \n;;\nc,d\n");

    EXPECT_EQ(table.delimiter, ',');
    // ";;" is one field of a comma file; " , " is two blank fields, a line without text.
    EXPECT_EQ(fieldsOf(table), (std::vector<std::vector<QString>>{{"a", " b "}, {";;"}, {"c", "d"}}));
    EXPECT_EQ(linesOf(table), (std::vector<int>{1, 4, 5}));
}

TEST(CsvReader, EveryLineEndCountsAsOne)
{
    const CsvTable table = readCsv("h1;h2\rv1;v2\nw1;w2\r\nx1;x2");
    EXPECT_EQ(linesOf(table), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(table.texts(table.records.back()), (std::vector<QString>{"x1", "x2"}));
}

TEST(CsvReader, TextIsReadAsUtf8)
{
    const CsvTable table = readCsv(QStringLiteral(u"Nombre;Área\nNómina;Logística\n").toUtf8());
    EXPECT_EQ(table.texts(table.records[1]), (std::vector<QString>{QStringLiteral(u"Nómina"), QStringLiteral(u"Logística")}));
}

// A file with one fault each, and where the reader says it is.
struct BadFile {
    const char *name;
    QByteArray text;
    int line;
    int column;
    const char16_t *reason; // the start of what the user reads
};

void PrintTo(const BadFile &c, std::ostream *out) { *out << c.name; }

class CsvReaderFault : public ::testing::TestWithParam<BadFile> {};

TEST_P(CsvReaderFault, IsNamedWithItsLineAndColumn)
{
    const BadFile &c = GetParam();
    try {
        readCsv(c.text);
        FAIL() << "no FileError";
    } catch (const FileError &error) {
        ASSERT_EQ(error.faults().size(), 1u) << error.message().toStdString();
        EXPECT_EQ(error.faults()[0].line, c.line);
        EXPECT_EQ(error.faults()[0].column, c.column);
        EXPECT_TRUE(error.faults()[0].reason.startsWith(QString::fromUtf16(c.reason))) << error.message().toStdString();
    }
}

const BadFile kBadFiles[] = {
    // A spreadsheet's "CSV" in Windows-1252: "Nómina" with a single byte for the ó.
    {"Latin1Text", "COD_EMPL;NRO_PRES\n1;ok\n2;N\xF3mina\n", 3, 2, u"el texto no está en UTF-8"},
    {"Utf16File", "\xFF\xFE" "C\0O\0", 0, 0, u"El archivo está en UTF-16"},
    {"Workbook", "PK\x03\x04rest of a zip", 0, 0, u"El archivo es un libro de Excel"},
    {"Empty", "", 0, 0, u"El archivo está vacío"},
    {"NulByte", QByteArray("a;b\nc;d\0e\n", 10), 2, 2, u"el archivo no es de texto"},
    // The quote opened on line 3 runs to the end of the file.
    {"QuoteNeverClosed", "a;b;c\n1;2;3\n4;\"5;6\n7;8;9\n", 3, 2, u"la comilla que abre el campo no se cierra"},
    {"QuoteInsideAField", "a;b\n1;ab\"c\n", 2, 2, u"comilla fuera de lugar en el carácter 5"},
    {"TextAfterTheClosingQuote", "a;b\n\"x\"y;2\n", 2, 1, u"comilla fuera de lugar en el carácter 4"},
};

INSTANTIATE_TEST_SUITE_P(Files, CsvReaderFault, ::testing::ValuesIn(kBadFiles),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CsvReader, AFileThatCannotBeOpenedSaysWhich)
{
    try {
        exchange::readCsvFile(QStringLiteral("/nonexistent/folder/rows.csv"));
        FAIL() << "no error";
    } catch (const core::Error &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("/nonexistent/folder/rows.csv"))) << error.message().toStdString();
    }
}

} // namespace
