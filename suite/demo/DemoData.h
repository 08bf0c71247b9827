#pragma once
// The suite's demo database and the generator of large data sets, written through a Sink.
// Both create the schema first and write everything in one transaction: on an error the
// transaction is rolled back and the error raised again.
#include "suite/demo/Export.h"
#include "suite/demo/Sink.h"

namespace demo {

// The user that may sign in to every demo company, and the second one, allowed only some.
inline const char *const kDemoUser = "DEMO";
inline const char *const kPayrollUser = "NOMINA";
// The company that receives the generated employees and distribution rows.
inline constexpr int kGeneratedCompany = 5;
// Generated internal codes have six digits, so at most this many generated employees.
inline constexpr int kMaxGeneratedEmployees = 999999;

// Schema plus the demo data: three companies (669 with its tree under its COD_EMSE 12),
// their trees, people, contracts, parameters, process periods and distribution rows.
// The users' hashes take `passwordIterations` rounds, or the server's count for a new hash.
// Raises core::Error when the password is empty.
DEMO_EXPORT void createDemoDatabase(Sink &sink, const QString &password);
DEMO_EXPORT void createDemoDatabase(Sink &sink, const QString &password, int passwordIterations);

// Schema plus the demo's companies, trees, cost centres, parameters, users and programs,
// then `employees` employees with one active contract each in kGeneratedCompany and `rows`
// distribution rows over those contracts: valid tree pairs, at most 100 % per contract,
// running numbers 1..rows. The same counts give the same rows; the users' hashes as above.
// Raises core::Error when the password is empty, a count is negative or out of range, or rows
// are asked without employees.
DEMO_EXPORT void createGeneratedDatabase(Sink &sink, const QString &password, int employees, int rows);
DEMO_EXPORT void createGeneratedDatabase(Sink &sink, const QString &password, int employees, int rows,
                                         int passwordIterations);

} // namespace demo
