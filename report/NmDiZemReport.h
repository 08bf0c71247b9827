#pragma once
// The distribution report frxNmDiZem: its layout (frxNmDiZem.json, compiled in as a resource),
// the report made over the company row and the distribution rows, and its value handler.
// Threading: the user-interface thread. Ownership: the datasets are the caller's and must
// outlive the report; the handler's getters are the caller's.
#include "report/Export.h"
#include "platform/report/Report.h"

namespace db {
class DataSet;
}

// The alias of each dataset the layout reads.
inline constexpr const char *kNmDiZemCompanyAlias = "QryGnEmpre"; // NOM_EMPR, NIT_EMPR, BMP_REPO
inline constexpr const char *kNmDiZemRowsAlias = "QryNmDiZem";   // one record band per row

// The layout as the resource holds it; raises core::Error if it does not read.
REPORTLAYOUT_EXPORT report::Layout nmDiZemLayout();

// The report over the company dataset (its current row prints in the header) and the rows
// dataset (one boxed record per row, in its order); `handler` answers the variables.
REPORTLAYOUT_EXPORT report::Report makeNmDiZemReport(db::DataSet &companies, db::DataSet &rows,
                                                     report::ValueHandler handler);

// The report's value handler: "gStNomProg" gets the program name, then, independently,
// "gStCodUsua" the user's code (names compared exactly); any other value is left as it came.
REPORTLAYOUT_EXPORT report::ValueHandler nmDiZemValueHandler(std::function<QString()> getNomProg,
                                                             std::function<QString()> getCodiUsua);
