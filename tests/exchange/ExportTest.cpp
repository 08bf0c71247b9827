// The export of the rows the screen holds: every stored field and the derived names, as the
// screen shows them, to CSV and to a workbook whose numbers are numbers.
#include "tests/exchange/ExchangeFixture.h"
#include "exchange/CsvReader.h"
#include "platform/core/Convert.h"
#include "platform/db/DatabaseFiles.h"

#include <QProcess>
#include <QRegularExpression>

namespace exchangetest {
namespace {

using exchange::FileFormat;

// A cell of the CSV file as the export writes the field's value, read from the dataset itself.
QString expectedCell(db::DataSet &rows, int row, const db::Field &field, QChar decimalMark)
{
    // A field that is not stored has its value from the display text. Trailing blanks are cut
    // here, so the export is expected to cut them as well.
    if (field.kind() != db::FieldKind::Data)
        return core::trimRight(rows.displayTextAt(row, field)); // the derived-field handler's name
    const QVariant value = rows.valueAt(row, field);
    // This comes before the switch because a null turned into a double would be 0, and the cell
    // expected would be "0" in place of an empty one.
    if (!value.isValid() || value.isNull())
        return {};
    switch (field.dataType()) {
    case db::FieldType::Float:
        // The digits come with a point, which becomes the file's decimal mark: 60.25 is "60,25" in
        // a semicolon file. For COD_EMPL the point is replaced by itself, so identifications stay
        // out of that convention.
        return core::plainDigits(value.toDouble()).replace(u'.', field.fieldName() == QLatin1String("COD_EMPL") ? u'.' : decimalMark);
    case db::FieldType::DateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return rows.displayTextAt(row, field);
    }
}

// The expected cells are worked out from the open dataset, not from literals, so the same
// comparison serves whatever company or query a test opens. The export runs first, is read back
// through the CSV reader, and is then compared cell by cell.
class Export : public Exchange {
protected:
    exchange::CsvTable exportCsv(char delimiter)
    {
        const QString file = path("rows.csv");
        exchange::exportRows(*module, file, {FileFormat::Csv, delimiter});
        return exchange::readCsv(read(file));
    }

    // The function returns void because ASSERT_EQ leaves it with a plain return. The record count
    // is checked first, as the loops below index the records by the dataset's rows plus one for
    // the heading.
    void expectTheScreensRows(const exchange::CsvTable &table, QChar decimalMark)
    {
        SClientDataSet &shown = rows();
        ASSERT_EQ(table.records.size(), size_t(shown.recordCount()) + 1);
        std::vector<QString> heading;
        for (const db::Field &field : shown.fields())
            heading.push_back(field.fieldName());
        EXPECT_EQ(table.texts(table.records[0]), heading);
        // A field's index serves as its column in the file, so this also holds the export to the
        // dataset's field order.
        for (int row = 0; row < shown.recordCount(); ++row)
            for (const db::Field &field : shown.fields())
                EXPECT_EQ(table.text(table.records[size_t(row) + 1], field.index()),
                          expectedCell(shown, row, field, decimalMark))
                    << "row " << row << ", " << field.fieldName().toStdString();
    }
};

TEST_P(Export, ACsvFileHoldsEveryRowWithItsDerivedNames)
{
    // A share with decimals is what tells the two conventions apart: "60,25" against "60.25". The
    // update goes straight to the database, so it has to run before openCompany loads the rows.
    database->execute(QStringLiteral("UPDATE NM_DIZEM SET DIS_PORC = 60.25 WHERE NRO_CONT = '5-0004'"));
    openCompany(5);
    expectTheScreensRows(exportCsv(';'), u',');
    expectTheScreensRows(exportCsv(','), u'.');
}

TEST_P(Export, OnlyTheRowsOfTheQueryByExample)
{
    openCompany(5);
    // The dataset is closed, given another query and opened again. The export must follow what it
    // now holds: the three third-party rows of company 5, which with the heading make four
    // records.
    rows().close();
    rows().setSql({QStringLiteral("SELECT * FROM NM_DIZEM WHERE COD_EMPR = 5 AND TIP_TERC = 'T' ORDER BY RMT_DISE")});
    rows().open();
    const exchange::CsvTable table = exportCsv(';');
    ASSERT_EQ(table.records.size(), 4u);
    expectTheScreensRows(table, u',');
}

TEST_P(Export, TheNamesOfCompany669ComeFromItsAccountingTree)
{
    openCompany(669);
    expectTheScreensRows(exportCsv(';'), u',');
}

// The sheet's XML, read with unzip (a workbook is a zip of XML parts).
QString workbookPart(const QString &file, const char *part)
{
    // With -p, unzip writes the part to its standard output. A missing program, a timeout or an
    // error code gives an empty string, which the caller must test before searching in it.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QString::fromLatin1(part)});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return {};
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

TEST_P(Export, AWorkbookKeepsNumbersAsNumbersAndIdentificationsInAllTheirDigits)
{
    database->execute(QStringLiteral("UPDATE NM_DIZEM SET DIS_PORC = 60.25 WHERE NRO_CONT = '5-0004'"));
    openCompany(5);
    const QString file = path("rows.xlsx");
    exchange::exportRows(*module, file, {FileFormat::Xlsx, ';'});
    const QString sheet = workbookPart(file, "xl/worksheets/sheet1.xml");
    ASSERT_FALSE(sheet.isEmpty()) << "unzip could not read the workbook";

    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"E1\" s=\"1\" t=\"inlineStr\"><is><t>COD_EMPL</t></is></c>")));
    // The 12-digit identification: a number cell of the style whose format shows every digit.
    const QRegularExpressionMatch identification =
        QRegularExpression(QStringLiteral("<c r=\"E\\d+\" s=\"(\\d+)\"><v>100234567890</v></c>")).match(sheet);
    ASSERT_TRUE(identification.hasMatch()) << sheet.toStdString();
    const QString styles = workbookPart(file, "xl/styles.xml");
    // A cell's s attribute is a position, counted from 0, in the cellXfs list. The styles part can
    // hold xf elements in other lists too, so this one is cut out first and its entries are
    // gathered in order.
    const QString cellFormats = QRegularExpression(QStringLiteral("<cellXfs[^>]*>(.*)</cellXfs>")).match(styles).captured(1);
    QStringList formats;
    for (const QRegularExpressionMatch &xf : QRegularExpression(QStringLiteral("<xf [^>]*>")).globalMatch(cellFormats))
        formats << xf.captured(0);
    const int style = identification.captured(1).toInt();
    ASSERT_LT(style, formats.size());
    EXPECT_TRUE(formats[style].contains(QStringLiteral("numFmtId=\"1\""))) << formats[style].toStdString(); // "0"
    // The share with its decimals, the contract as text, a moment as a date number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<c r=\"M\\d+\"><v>60.25</v></c>")).match(sheet).hasMatch());
    EXPECT_TRUE(sheet.contains(QStringLiteral("<is><t>5-0003</t></is>")));
    // Day 45327 is 2024-02-05, and 9:12 is 552 of the day's 1440 minutes, or 0.38333. The pattern
    // stops there and leaves the further digits open.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("<c r=\"B2\" s=\"\\d+\"><v>45327.38333")).match(sheet).hasMatch())
        << "2024-02-05 09:12 as Excel's day number";
    EXPECT_EQ(sheet.count(QStringLiteral("<row ")), rows().recordCount() + 1);
}

TEST_P(Export, ACancelLeavesTheEarlierFileAsItWas)
{
    openCompany(5);
    const QString file = write("rows.csv", "earlier");
    // The progress callback is the way to cancel: it throws when the third row is reported, in the
    // middle of the export, and the exception must reach the caller unchanged.
    const auto cancelAtThirdRow = [](const QString &, int done, int) {
        if (done == 3)
            throw core::SilentAbort();
    };
    EXPECT_THROW(exchange::exportRows(*module, file, {FileFormat::Csv, ';'}, cancelAtThirdRow), core::SilentAbort);
    // Neither the old content may be touched nor a ".part" file left beside it, so a cancelled
    // export can be repeated on the same name.
    EXPECT_EQ(read(file), QByteArray("earlier"));
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));
}

INSTANTIATE_STORE_ON_BOTH_ENGINES(Export);

// The file a desktop's SQLite database is in.
class ExportOntoTheDatabase : public Exchange {};

TEST_P(ExportOntoTheDatabase, IsRefusedAndTheDatabaseKept)
{
    openCompany(5);
    // The alias of the SQLite connection is the path of its file, so the export is aimed at the
    // very database it reads from. That is why this suite runs on SQLite alone.
    const QString file = database->connectionParams().alias;
    for (FileFormat format : {FileFormat::Csv, FileFormat::Xlsx}) {
        const QString message = storetest::errorOf([&] { exchange::exportRows(*module, file, {format, ';'}); });
        EXPECT_TRUE(message.contains(QStringLiteral("es un archivo de la base de datos en uso"))) << message.toStdString();
    }
    // The count covers the rows of the whole table, not just company 5's seven, and comes after
    // both formats were tried. Being able to run the query also shows that the file is still a
    // database.
    EXPECT_EQ(database->rowCount(QStringLiteral("NM_DIZEM")), 14);
}

INSTANTIATE_TEST_SUITE_P(Store, ExportOntoTheDatabase, ::testing::Values(Engine::SQLite), ::enginetest::engineOnlyName);

} // namespace
} // namespace exchangetest
