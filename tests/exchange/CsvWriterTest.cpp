// The CSV writer: the bytes of RFC 4180 in UTF-8, numbers in the separator's convention, and
// text that no spreadsheet runs as a formula, all read back as written.
#include "exchange/CsvReader.h"
#include "exchange/CsvWriter.h"
#include "tests/support/QtPrinters.h"
#include "platform/core/Error.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using exchange::CsvWriter;

// A test hands written() a lambda that fills the cells, and gets back the bytes of the finished
// file to compare with literals. The folder belongs to the fixture object, which googletest builds
// anew for each test, so the fixed name out.csv does not collide between tests.
class CsvWriterTest : public ::testing::Test {
protected:
    // What the writer leaves in the file after the cells given.
    QByteArray written(char delimiter, const std::function<void(CsvWriter &)> &cells)
    {
        const QString path = m_dir.filePath(QStringLiteral("out.csv"));
        {
            // The inner block ends the writer's life before the file is opened for reading, so
            // what is compared is what is on the disk after finish() and the destructor.
            CsvWriter writer(path, delimiter);
            cells(writer);
            writer.finish();
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(CsvWriterTest, SemicolonFilesWriteDecimalCommasAndAllTheDigitsOfAnIdentification)
{
    const QByteArray text = written(';', [](CsvWriter &w) {
        w.heading(QStringLiteral("COD_EMPL"));
        w.heading(QStringLiteral("DIS_PORC"));
        w.heading(QStringLiteral("ACT_HORA"));
        w.endRow();
        w.identification(100234567890);
        w.number(33.333);
        w.moment(QDateTime(QDate(2024, 2, 5), QTime(9, 12, 7)));
        w.endRow();
        w.identification(79456123);
        w.number(60);
        // An empty cell still takes its place in the row: the separator after 60 is written and
        // the line ends in "60;".
        w.empty();
        w.endRow();
    });
    EXPECT_EQ(text, QByteArray("\xEF\xBB\xBF" "COD_EMPL;DIS_PORC;ACT_HORA\r\n"
                               "100234567890;33,333;2024-02-05 09:12:07\r\n"
                               "79456123;60;\r\n"));
}

TEST_F(CsvWriterTest, CommaFilesWriteDecimalPoints)
{
    // With the comma as separator a decimal comma would split 12.5 into two fields, so the point
    // stays. The minus of -7 comes from integer() and gets no apostrophe in front.
    EXPECT_EQ(written(',', [](CsvWriter &w) {
                  w.number(12.5);
                  w.integer(-7);
                  w.endRow();
              }),
              QByteArray("\xEF\xBB\xBF" "12.5,-7\r\n"));
}

TEST_F(CsvWriterTest, TextIsQuotedWhereItMustAndGuardedWhereASpreadsheetWouldRunIt)
{
    const QByteArray text = written(';', [](CsvWriter &w) {
        w.text(QStringLiteral("a;b"));
        w.text(QStringLiteral("say \"hi\""));
        // The guard is an apostrophe before the text. It goes inside the quotes, which this text
        // needs because it holds quotes itself, and those are doubled. The next cell, "a,b", stays
        // bare because a comma separates nothing in a semicolon file.
        w.text(QStringLiteral("=HYPERLINK(\"http://x\")"));
        w.text(QStringLiteral("a,b"));
        w.endRow();
    });
    EXPECT_EQ(text, QByteArray("\xEF\xBB\xBF" "\"a;b\";\"say \"\"hi\"\"\";\"'=HYPERLINK(\"\"http://x\"\")\";a,b\r\n"));
}

// Whatever the text, the reader (and the import's taking off of the guard) gives it back.
TEST_F(CsvWriterTest, HostileTextComesBackAsItWas)
{
    // Some texts begin with a character that can start a formula, others already begin with an
    // apostrophe. The second kind shows that taking off the guard removes no apostrophe of the
    // text's own: "'=already guarded" must come back with its one.
    const QStringList texts = {QStringLiteral("=1+1"), QStringLiteral("+57 300"), QStringLiteral("-"),
                               QStringLiteral("@SUM(A1)"), QStringLiteral("'=already guarded"),
                               QStringLiteral("''+twice"), QStringLiteral("'plain"), QStringLiteral("\tTab"),
                               QStringLiteral("two\nlines"), QStringLiteral("\"\";;\"\""),
                               QStringLiteral(u"Ñandú, Bogotá"), QStringLiteral(" blanks ")};
    for (char delimiter : {';', ','}) {
        const QByteArray text = written(delimiter, [&](CsvWriter &w) {
            for (const QString &t : texts)
                w.text(t);
            w.endRow();
        });
        const exchange::CsvTable table = exchange::readCsv(text);
        // One record, although "two\nlines" holds a line end: its quotes must keep the row
        // together. The check is an ASSERT because records[0] is read right after it.
        ASSERT_EQ(table.records.size(), 1u);
        ASSERT_EQ(table.records[0].count, texts.size());
        for (qsizetype i = 0; i < texts.size(); ++i)
            EXPECT_EQ(exchange::unguardedText(table.text(table.records[0], int(i))), texts[i]) << delimiter;
    }
}

TEST_F(CsvWriterTest, AFolderThatIsNotThereIsSaidInTheMessage)
{
    try {
        // The error has to come from the constructor, since no cell is written and finish() is not
        // called.
        CsvWriter writer(QStringLiteral("/nonexistent/folder/out.csv"), ';');
        FAIL() << "no error";
    } catch (const core::Error &error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral(u"No se puede escribir el archivo \"/nonexistent/folder/out.csv\"")))
            << error.message().toStdString();
    }
}

} // namespace
