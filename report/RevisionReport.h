#pragma once
// The report of the distribution check frxRevision: its layout (frxRevision.json, compiled in
// as a resource, the header and footer of the distribution report), made over the company row
// and a dataset of the check's lines. Threading: the user-interface thread. Ownership: the
// datasets are the caller's and must outlive the report.
#include "report/Export.h"
#include "platform/report/Report.h"

namespace db {
class DataSet;
}

// The alias of the lines' dataset: PROBLEMA, COD_EMPL, NOMBRE, NRO_CONT, RMT_DISE, DIS_PORC,
// DETALLE, one record band per line. The company's is the distribution report's.
inline constexpr const char *kRevisionLinesAlias = "QryRevision";
// The kinds the summary counts: "gNombre0".."gNombre5" name them, "gCuenta0".. count them.
inline constexpr int kRevisionKinds = 6;

REPORTLAYOUT_EXPORT report::Layout revisionLayout();
REPORTLAYOUT_EXPORT report::Report makeRevisionReport(db::DataSet &companies, db::DataSet &lines,
                                                      report::ValueHandler handler);
