#pragma once
// A CSV file in the form of RFC 4180: UTF-8 behind a byte-order mark (so that a spreadsheet
// reads it as UTF-8), the separator chosen (';' for the Spanish spreadsheets, which then read
// ',' as the decimal mark; ','  with '.' as the decimal mark), records ended by CRLF, a field
// quoted when it holds the separator, a quote or a line end, with its quotes doubled.
// Text that a spreadsheet would run as a formula (it begins with '=', '+', '-', '@', a tab
// or a carriage return) is written behind an apostrophe, which the spreadsheet shows as text;
// the import takes the apostrophe off again (see unguardedText).
// Threading: one thread. Ownership: owns its file.
#include "exchange/SheetWriter.h"

#include <QFile>
#include <string>

namespace exchange {

class EXCHANGE_EXPORT CsvWriter final : public SheetWriter {
public:
    // Raises core::Error when the file cannot be made; delimiter is ';' or ','.
    CsvWriter(const QString &path, char delimiter);
    ~CsvWriter() override;

    void heading(const QString &name) override { text(name); }
    void text(const QString &value) override;
    void integer(qint64 value) override;
    void number(double value) override;
    void identification(double value) override;
    void moment(const QDateTime &value) override;
    void empty() override;
    void endRow() override;
    void finish() override;

private:
    void beginCell();
    void append(const QString &value);
    void flush();

    QFile m_file;
    std::string m_buffer;
    char m_delimiter;
    char m_decimalMark;
    bool m_firstCell = true;
};

// Whether text read from a CSV cell carries the export's guard apostrophe.
EXCHANGE_EXPORT bool isFormulaGuarded(const QString &cell);
// The text of a cell as it was before the export guarded it.
EXCHANGE_EXPORT QString unguardedText(const QString &cell);

} // namespace exchange
