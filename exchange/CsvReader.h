#pragma once
// Text in the form of RFC 4180 read into records: fields separated by ';' or ',' (whichever
// the first line uses), records ended by CRLF, LF or CR, a field in double quotes when it holds
// a separator, a line end or a quote (doubled inside). Blanks are part of a field. The text must
// be UTF-8; a byte-order mark in front of it is skipped. The parsing is libcsv's, in strict mode;
// a line without a quote that begins a record is split at its separators directly, as libcsv
// splits it.
// Faults raise FileError with the line and the column (the field's number) where they are: an
// encoding that is not UTF-8, a quote out of place, a quote that is never closed.
// Threading: plain functions of their arguments.
#include "exchange/Export.h"
#include "exchange/Progress.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace exchange {

struct CsvRecord {
    int line = 0;       // where the record begins (a quoted field may run over several lines)
    qsizetype first = 0; // its first field among the table's
    int count = 0;       // how many fields it has
};

// The records of a text and their fields, kept as the text's bytes in one buffer: a file of
// thousands of lines makes no string for a field until it is asked for.
class EXCHANGE_EXPORT CsvTable {
public:
    char delimiter = ';';
    std::vector<CsvRecord> records; // in the order of the text; lines with no text are left out

    // A field's bytes (UTF-8, checked), and its text.
    QByteArrayView bytes(const CsvRecord &record, int field) const;
    QString text(const CsvRecord &record, int field) const;
    std::vector<QString> texts(const CsvRecord &record) const;

    // While reading: room for the fields' bytes, a field of the record being read, then the record's end.
    void reserve(qsizetype bytes);
    void addField(const char *data, size_t size);
    // The fields of a text without quotes or line ends: what lies between its separators.
    void addFieldsBetween(const char *begin, const char *end);
    void endRecord(int line);
    int fieldsOfRecordBeingRead() const { return static_cast<int>(m_ends.size() - m_recordFirst); }

private:
    QByteArray m_bytes;  // room for the fields' bytes, of which the first m_used are theirs
    qsizetype m_used = 0;
    std::vector<qsizetype> m_ends; // where each field ends in m_bytes; the next begins there
    size_t m_recordFirst = 0;
};

// Progress step "read": the lines of the text.
EXCHANGE_EXPORT CsvTable readCsv(const QByteArray &text, const Progress &progress = {});
// The whole file, read first; raises core::Error when it cannot be read.
EXCHANGE_EXPORT CsvTable readCsvFile(const QString &path, const Progress &progress = {});

} // namespace exchange
