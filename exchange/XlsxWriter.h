#pragma once
// An Excel workbook of one sheet, written by libxlsxwriter row after row in its constant-memory
// mode (a large export keeps no more than a row in memory; text goes into the cells themselves).
// Numbers are number cells: an identification with the format "0", so that all its digits show
// (a 12-digit one is stored exactly: a double holds whole numbers up to 2^53); a share as it is,
// with its decimals; moments as date cells. The first row, the headings, is bold and stays in
// sight. The file appears at finish(), when the workbook is closed.
// Threading: one thread. Ownership: owns the workbook.
#include "exchange/SheetWriter.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace exchange {

class EXCHANGE_EXPORT XlsxWriter final : public SheetWriter {
public:
    // The most rows of data a sheet holds, below its heading row.
    static constexpr int kMaxRows = 1048575;

    // Raises core::Error when the workbook cannot be begun.
    XlsxWriter(const QString &path, const QString &sheetName);
    ~XlsxWriter() override;
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    void heading(const QString &name) override;
    void text(const QString &value) override;
    void integer(qint64 value) override;
    void number(double value) override;
    void identification(double value) override;
    void moment(const QDateTime &value) override;
    void empty() override;
    void endRow() override;
    void finish() override;

private:
    void check(int error) const; // an lxw_error
    void advance() { ++m_column; }

    QString m_path;
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr;
    lxw_format *m_digits = nullptr;
    lxw_format *m_moment = nullptr;
    unsigned m_row = 0;
    unsigned short m_column = 0;
};

} // namespace exchange
