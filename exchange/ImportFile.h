#pragma once
// The lines of a file to import, read from its CSV records: the first record names the
// columns, by the names of the distribution row's fields (any letter case, blanks around them
// cut), in any order; each other record is one line, its values converted to what the field
// holds. What is read and what is left to the save:
// - read: TIP_TERC (empty: "E", as a new row starts), COD_EMPL, NRO_CONT, ARB_SUCU, ARB_CSUC,
//   ARB_PROY, ARB_CPRO, ARB_AREA, ARB_CARE, DIS_PORC, COD_CCOS, NRO_PRES, DIS_FIJA;
// - checked: COD_EMPR, which must be the company's own when given;
// - RMT_DISE names the stored row that a line replaces (with replacing only);
// - left out: the stamps (the save sets them), the process period (nothing of the screen
//   writes it) and the derived names.
// Every field named above must be a column but TIP_TERC, COD_CCOS, NRO_PRES, DIS_FIJA,
// COD_EMPR and RMT_DISE. Text loses its trailing blanks (fixed-length text does not keep
// them) and the export's guard apostrophe (see CsvWriter.h).
// Raises FileError listing every fault found: columns missing, unknown, repeated or without a
// name; a line whose number of fields is not the heading's; a number that is not one (an
// identification must be written in all its digits).
// Threading: plain functions of their arguments.
#include "exchange/CsvReader.h"

#include <optional>

namespace db {
class DataSet;
}

namespace exchange {

struct ImportLine {
    int line = 0; // of the file
    std::optional<qint64> company;
    QString type;
    std::optional<double> person;
    QString contract;
    std::optional<qint64> branch, project, area; // the consecutives
    QString branchCode, projectCode, areaCode;
    std::optional<double> share;
    std::optional<qint64> costCentre;
    QString budget;
    QString fixed;
    std::optional<qint64> runningNumber;
};

// rows: the distribution rows' dataset, whose fields are the columns a file may have.
EXCHANGE_EXPORT std::vector<ImportLine> readImportLines(const CsvTable &table, const db::DataSet &rows);

} // namespace exchange
