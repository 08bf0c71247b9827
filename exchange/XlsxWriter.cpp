/*
 * Writes one worksheet through libxlsxwriter at a current row and column, which each cell method
 * moves on by one. The constructor opens the workbook and prepares the formats; cells then go from
 * left to right and rows from top to bottom, because in constant-memory mode a row that has been
 * left cannot be written again. The result of a cell write goes through check, which raises
 * core::Error.
 */
#include "exchange/XlsxWriter.h"
#include "platform/core/Error.h"

#include <xlsxwriter.h>

namespace exchange {

namespace {

QString libraryText(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

XlsxWriter::XlsxWriter(const QString &path, const QString &sheetName) : m_path(path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray file = path.toUtf8();
    m_book = workbook_new_opt(file.constData(), &options);
    if (m_book)
        m_sheet = workbook_add_worksheet(m_book, sheetName.toUtf8().constData());
    // One test covers both failures: without a workbook no sheet is asked for, and m_sheet keeps
    // its null.
    if (!m_sheet)
        throw core::Error(QStringLiteral(u"No se puede empezar el libro de Excel \"%1\"").arg(path));
    m_bold = workbook_add_format(m_book);
    format_set_bold(m_bold);
    m_digits = workbook_add_format(m_book);
    format_set_num_format_index(m_digits, 1); // Excel's own "0"
    m_moment = workbook_add_format(m_book);
    format_set_num_format(m_moment, "yyyy-mm-dd hh:mm:ss");
    worksheet_freeze_panes(m_sheet, 1, 0);
}

XlsxWriter::~XlsxWriter()
{
    // Unfinished: the workbook is freed without its file being written.
    if (m_book)
        lxw_workbook_free(m_book);
}

// Must run before advance(), so that the message names the cell that failed. Positions count from
// 0 inside and from 1 in the message: the first heading is row 1, column 1.
void XlsxWriter::check(int error) const
{
    if (error != LXW_NO_ERROR)
        throw core::Error(QStringLiteral(u"No se puede escribir el libro de Excel \"%1\" (fila %2, columna %3): %4")
                              .arg(m_path)
                              .arg(m_row + 1)
                              .arg(m_column + 1)
                              .arg(libraryText(static_cast<lxw_error>(error))));
}

void XlsxWriter::heading(const QString &name)
{
    check(worksheet_write_string(m_sheet, m_row, m_column, name.toUtf8().constData(), m_bold));
    advance();
}

void XlsxWriter::text(const QString &value)
{
    // An empty string cell would be a cell with nothing in it: left blank instead.
    if (!value.isEmpty())
        check(worksheet_write_string(m_sheet, m_row, m_column, value.toUtf8().constData(), nullptr));
    advance();
}

void XlsxWriter::integer(qint64 value)
{
    check(worksheet_write_number(m_sheet, m_row, m_column, static_cast<double>(value), nullptr));
    advance();
}

void XlsxWriter::number(double value)
{
    check(worksheet_write_number(m_sheet, m_row, m_column, value, nullptr));
    advance();
}

void XlsxWriter::identification(double value)
{
    check(worksheet_write_number(m_sheet, m_row, m_column, value, m_digits));
    advance();
}

void XlsxWriter::moment(const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    // The seconds carry the milliseconds as a fraction: 7 s and 250 ms become 7.25.
    lxw_datetime cell{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(worksheet_write_datetime(m_sheet, m_row, m_column, &cell, m_moment));
    advance();
}

void XlsxWriter::empty()
{
    // Nothing is written, but the column must move on to keep the rest of the row in place.
    advance();
}

void XlsxWriter::endRow()
{
    ++m_row;
    m_column = 0;
}

// To be called once, after the last row: the workbook is gone afterwards, and the destructor finds
// nothing left to free.
void XlsxWriter::finish()
{
    lxw_workbook *book = m_book;
    m_book = nullptr; // closing frees it, whatever the outcome
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR)
        throw core::Error(QStringLiteral(u"No se puede escribir el libro de Excel \"%1\": %2")
                              .arg(m_path, libraryText(error)));
}

} // namespace exchange
