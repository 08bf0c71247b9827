/*
 * Writes the rows of QryNmDiZem through the SheetWriter interface, so that one loop serves both a
 * CSV file and a workbook. exportRows makes its checks first, has the rows written to a ".part"
 * file beside the target and renames that at the end. In between, writeRows sorts each field once
 * into a kind of cell, writes the headings, then for each row gets the derived texts from
 * DerivedNames and writes the cells in column order. The writer must be finished and destroyed
 * before the file is renamed.
 */
#include "exchange/RowExport.h"
#include "exchange/CsvWriter.h"
#include "exchange/DerivedNames.h"
#include "exchange/XlsxWriter.h"
#include "store/DNmDiZem.h"
#include "platform/core/Error.h"
#include "platform/db/DatabaseFiles.h"
#include "platform/db/Value.h"
#include "platform/ui/Application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace exchange {

namespace {

const QString kSheetName = QStringLiteral("Distribuciones");

// The kind selects the writer's method for a cell. Derived cells take their text from DerivedNames
// and do not pass through writeCell.
enum class CellKind { Text, Integer, Number, Identification, Moment, Derived };

// The field is pointed to, not owned: it must outlive the column.
struct Column {
    const db::Field *field;
    CellKind kind;
};

CellKind kindOf(const db::Field &field)
{
    // Tested before the data type, since a field that is not stored data is derived whatever its
    // type.
    if (field.kind() != db::FieldKind::Data)
        return CellKind::Derived;
    switch (field.dataType()) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
        return CellKind::Integer;
    case db::FieldType::Float:
        // The identification of an employee or a third party: all its digits.
        return field.fieldName().compare(QLatin1String("COD_EMPL"), Qt::CaseInsensitive) == 0 ? CellKind::Identification
                                                                                                : CellKind::Number;
    case db::FieldType::DateTime:
        return CellKind::Moment;
    default:
        return CellKind::Text;
    }
}

std::unique_ptr<SheetWriter> writerFor(const QString &path, const ExportOptions &options)
{
    if (options.format == FileFormat::Xlsx)
        return std::make_unique<XlsxWriter>(path, kSheetName);
    return std::make_unique<CsvWriter>(path, options.delimiter);
}

void writeCell(SheetWriter &writer, db::DataSet &rows, int row, const Column &column)
{
    // Text is taken as the dataset displays it, before the null test below, which concerns only
    // the kinds that read the raw value.
    if (column.kind == CellKind::Text) {
        writer.text(rows.displayTextAt(row, *column.field));
        return;
    }
    const QVariant value = rows.valueAt(row, *column.field);
    // A null becomes an empty cell rather than a zero. The writer must still be told, or the
    // following cells would move one column to the left.
    if (!value.isValid() || value.isNull()) {
        writer.empty();
        return;
    }
    switch (column.kind) {
    case CellKind::Integer: writer.integer(db::valueToInteger(value)); break;
    case CellKind::Number: writer.number(db::valueToFloat(value)); break;
    case CellKind::Identification: writer.identification(db::valueToFloat(value)); break;
    case CellKind::Moment: writer.moment(db::valueToDateTime(value)); break;
    default: writer.text(db::valueToText(value)); break;
    }
}

void writeRows(TDtmNmDiZem &module, SheetWriter &writer, const Progress &progress)
{
    SClientDataSet &rows = module.QryNmDiZem;
    std::vector<Column> columns;
    std::vector<const db::Field *> derived;
    // Kept in the order of the columns: the loop over the rows relies on it to match each name to
    // its column.
    for (const db::Field &field : rows.fields()) {
        columns.push_back({&field, kindOf(field)});
        if (columns.back().kind == CellKind::Derived)
            derived.push_back(&field);
    }
    DerivedNames names(module, ui::application().tag());
    names.prepare(derived);

    for (const Column &column : columns)
        writer.heading(column.field->fieldName());
    writer.endRow();
    const int count = rows.recordCount();
    ProgressSteps steps(progress, QStringLiteral("rows"), count);
    std::vector<QString> values;
    for (int row = 0; row < count; ++row) {
        names.namesOf(rows, row, values);
        // Counts only the derived columns passed so far. With columns stored, derived, stored,
        // derived, the second takes values[0] and the fourth values[1].
        size_t next = 0;
        for (const Column &column : columns) {
            if (column.kind == CellKind::Derived)
                writer.text(values[next++]);
            else
                writeCell(writer, rows, row, column);
        }
        writer.endRow();
        // Counted from 1, so that the last row equals the total and is reported. With 250 rows the
        // step is 250 / 100 = 2, and the reports come at 2, 4 and so on up to 250.
        steps.advance(row + 1);
    }
    // Reached only when all the rows went out; after an exception the writer stays unfinished and
    // exportRows removes its file.
    writer.finish();
}

} // namespace

FileFormat formatOfName(const QString &path)
{
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? FileFormat::Xlsx : FileFormat::Csv;
}

void exportRows(TDtmNmDiZem &module, const QString &path, const ExportOptions &options, const Progress &progress)
{
    SClientDataSet &rows = module.QryNmDiZem;
    if (!rows.isActive())
        throw core::Error(QStringLiteral(u"No hay distribuciones consultadas para exportar."));
    // The heading takes one of the sheet's 1048576 rows, which leaves 1048575 for data. Checked
    // before any file is touched.
    if (options.format == FileFormat::Xlsx && rows.recordCount() > XlsxWriter::kMaxRows)
        throw core::Error(QStringLiteral(u"Un libro de Excel tiene lugar para %1 filas y hay %2: exporte a CSV.")
                              .arg(XlsxWriter::kMaxRows)
                              .arg(rows.recordCount()));
    // Written beside the target, which is replaced at the end: neither may be a database file.
    const QString partial = path + QStringLiteral(".part");
    db::refuseDatabaseFileInUse(path);
    db::refuseDatabaseFileInUse(partial);
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        throw core::Error(QStringLiteral(u"No se puede escribir el archivo \"%1\": la carpeta %2 no existe")
                              .arg(path, target.absolutePath()));
    // Clears what an interrupted run may have left under this name.
    QFile::remove(partial);
    try {
        // The writer lives only inside the try block, so it is gone before the file is removed or
        // renamed; Windows can refuse both while a file is open.
        std::unique_ptr<SheetWriter> writer = writerFor(partial, options);
        writeRows(module, *writer, progress);
    } catch (...) {
        // A cancel raised by the progress callback comes through here as well, hence the catch of
        // everything and the rethrow.
        QFile::remove(partial);
        throw;
    }
    // QFile::rename does not overwrite, so an existing target has to be removed first.
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(partial);
        throw core::Error(QStringLiteral(u"No se puede reemplazar el archivo \"%1\"").arg(path));
    }
    if (!QFile::rename(partial, path)) {
        QFile::remove(partial);
        throw core::Error(QStringLiteral(u"No se puede escribir el archivo \"%1\"").arg(path));
    }
}

} // namespace exchange
