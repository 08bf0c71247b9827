/*
 * Reads the companies open to one user from the server and picks the entry a screen starts on. The
 * query sorts by company code, so index 0, the choice when the login names no company, is the
 * lowest code. The index returned has meaning only for the vector that was passed in.
 */
#include "suite/framework/CompanyAccess.h"
#include "suite/framework/Texts.h"
#include "suite/controls/SClientDataSet.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"

const char *const kCompaniesOfUserSql =
    "SELECT U.COD_EMPR, E.NOM_EMPR FROM GN_UEMPR U JOIN GN_EMPRE E ON E.COD_EMPR = U.COD_EMPR "
    "WHERE U.COD_USUA = :COD_USUA ORDER BY U.COD_EMPR";

QString CompanyItem::text() const
{
    // Code 3 with the name "Norte" reads "3 - Norte".
    return core::plainDigits(static_cast<qint64>(code)) + QStringLiteral(" - ") + name;
}

std::vector<CompanyItem> companiesOfUser(db::RemoteServer &server, const QString &userCode)
{
    SClientDataSet companies(QStringLiteral("CdsGnUempr"));
    companies.setProviderName(QStringLiteral("DtsPGnUempr"));
    companies.setRemoteServer(&server);
    companies.setCommandText(QString::fromLatin1(kCompaniesOfUserSql));
    companies.paramByName(QStringLiteral("COD_USUA")).setAsString(userCode.trimmed());
    companies.open();

    std::vector<CompanyItem> items;
    items.reserve(static_cast<size_t>(companies.recordCount()));
    db::Field &code = companies.fieldByName(QStringLiteral("COD_EMPR"));
    db::Field &name = companies.fieldByName(QStringLiteral("NOM_EMPR"));
    for (companies.first(); !companies.eof(); companies.next())
        items.push_back({code.asInteger(), core::trimRight(name.asString())});
    return items;
}

int startCompanyIndex(const std::vector<CompanyItem> &companies, const QString &loginCompany, const QString &userCode)
{
    // This check comes before the blank login company is handled, because returning 0 needs a
    // first element.
    if (companies.empty())
        throw core::Error(framework::texts::sinEmpresas(userCode.trimmed()));
    const QString wanted = loginCompany.trimmed();
    if (wanted.isEmpty())
        return 0;
    // The match is on the number, not the text; 64 bits keep a large login value from being cut
    // down to some other company's code.
    const qint64 code = core::textToInteger(wanted);
    for (size_t i = 0; i < companies.size(); ++i)
        if (companies[i].code == code)
            return static_cast<int>(i);
    throw core::Error(framework::texts::empresaNoPermitida(userCode.trimmed(), wanted));
}
