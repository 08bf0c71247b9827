/*
 * Splits a credential text into its parts, then answers three questions from the database: whether
 * the password is right, whether the user may work in a company, and where programs are stored. An
 * unknown user and a wrong password raise the same message. The methods keep no state between
 * calls, and checkCompany does not look at the password, so a caller has to run checkLogin as
 * well.
 */
#include "suite/server/Login.h"
#include "suite/server/Texts.h"
#include "suite/server/Password.h"
#include "suite/server/RememberedPassword.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/db/Value.h"

namespace server {

namespace {
const QString kInvalidLogin = texts::invalidLogin();

// Checked against when the user does not exist, so that the answer takes as long as for a
// wrong password and does not tell which users exist.
const QString &decoyHash()
{
    // Made at the first unknown user and kept, with the default rounds of a new hash.
    static const QString hash = hashPassword(QStringLiteral("decoy"));
    return hash;
}

QString cellText(const db::RowSet &rows, size_t column)
{
    return rows.rows.empty() ? QString() : db::valueToText(rows.rows.front()[column]);
}
} // namespace

Credentials parseCredentials(const QString &text)
{
    // With "ana my pass 12A" the blanks found are at 3 and 11: user "ana", password "my pass",
    // company 12, user type "A". A leading blank or a single blank is refused.
    const qsizetype first = text.indexOf(u' ');
    const qsizetype last = text.lastIndexOf(u' ');
    if (first <= 0 || last == first)
        throw core::ServerError(texts::credentialsIncomplete());
    Credentials credentials;
    credentials.user = text.left(first);
    credentials.password = text.mid(first + 1, last - first - 1);
    const QString tail = text.mid(last + 1);
    qsizetype digits = 0;
    // isDigit also accepts the digits of other scripts, hence the ASCII limit.
    while (digits < tail.size() && tail.at(digits).isDigit() && tail.at(digits).unicode() < 128)
        ++digits;
    bool ok = false;
    credentials.company = tail.left(digits).toInt(&ok);
    // Fails when the tail has no leading digit and when the number overflows an int.
    if (!ok)
        throw core::ServerError(texts::credentialsWithoutCompany());
    credentials.userType = tail.mid(digits);
    return credentials;
}

QString UserDirectory::checkLogin(const QString &user, const QString &password)
{
    const QString code = user.trimmed();
    const db::RowSet found = m_backend.query(
        QStringLiteral("SELECT PAS_HASH, TIP_USUA FROM GN_USUAR WHERE COD_USUA = %1").arg(m_backend.placeholder(1)),
        {QVariant(code)});
    if (found.rows.empty() || code.isEmpty()) {
        verifyPassword(password, decoyHash());
        throw core::ServerError(kInvalidLogin);
    }
    switch (m_backend.checkSessionLogin(code, password)) {
    // The session's own verdict is final here; the stored hash is consulted just for NotChecked.
    case SessionLogin::Matches:
        break;
    case SessionLogin::Differs:
        throw core::ServerError(kInvalidLogin);
    case SessionLogin::NotChecked:
        if (!rememberedPassword().verify(password, cellText(found, 0)))
            throw core::ServerError(kInvalidLogin);
        break;
    }
    return core::trimRight(cellText(found, 1));
}

void UserDirectory::checkCompany(const QString &user, int company)
{
    const db::RowSet found = m_backend.query(
        QStringLiteral("SELECT COD_EMPR FROM GN_UEMPR WHERE COD_USUA = %1 AND COD_EMPR = %2")
            .arg(m_backend.placeholder(1), m_backend.placeholder(2)),
        {QVariant(user.trimmed()), QVariant(company)});
    if (found.rows.empty())
        throw core::ServerError(texts::companyNotAllowed(user.trimmed(), core::plainDigits(static_cast<qint64>(company))));
}

QStringList UserDirectory::programPaths(const QStringList &programCodes)
{
    const QString sql = QStringLiteral("SELECT PAT_PROG FROM GN_PROGR WHERE UPPER(COD_PROG) = %1")
                            .arg(m_backend.placeholder(1));
    QStringList paths;
    paths.reserve(programCodes.size());
    // One query per code keeps the answers in the order asked, with an entry even for an unknown
    // program.
    for (const QString &code : programCodes)
        paths << cellText(m_backend.query(sql, {QVariant(code.trimmed().toUpper())}), 0);
    return paths;
}

} // namespace server
