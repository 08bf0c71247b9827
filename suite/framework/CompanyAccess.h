#pragma once
// The companies a user may use (GN_UEMPR with their names from GN_EMPRE), as the company
// selector lists them, and the choice of the company the screen starts in.
// Threading: the user-interface thread. Ownership: the server is borrowed for the call.
#include "suite/framework/Export.h"

#include <QString>
#include <vector>

namespace db {
class RemoteServer;
}

struct CompanyItem {
    int code = 0;
    QString name;
    // "code - name", as the selector shows it.
    QString text() const;
};

// The command of the company list; the user's code is bound as :COD_USUA.
FRAMEWORK_EXPORT extern const char *const kCompaniesOfUserSql;

// The user's companies in code order, read through the provider "DtsPGnUempr".
FRAMEWORK_EXPORT std::vector<CompanyItem> companiesOfUser(db::RemoteServer &server, const QString &userCode);

// Index of the company the screen starts in: the login company when it is among the
// user's, the first one when no login company is given. Raises core::Error when the user
// has no company, or when the login company is not one of the user's: the screen never
// opens on a company the login did not name.
FRAMEWORK_EXPORT int startCompanyIndex(const std::vector<CompanyItem> &companies, const QString &loginCompany,
                                       const QString &userCode);
