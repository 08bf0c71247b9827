/*
 * Writes demo databases and loads the plug-in's screen from them, or from a PostgreSQL server,
 * through the plug-in's exported entries looked up by name. ScreenTest makes a new database for
 * each test and unloads at the end, but leaves the loading to the test, which picks user and
 * company. SharedScreen loads once and keeps the screen for its own lifetime. The helpers reach
 * the form and its rows through module-wide pointers, so they need a loaded screen.
 */
#include "tests/screen/ScreenFixture.h"

#include "store/DNmDiZem.h"
#include "tests/support/DemoDatabase.h"
#include "suite/server/AppServer.h"
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"

#include "tests/support/PluginModule.h"

namespace screentest {

namespace {

// The pointer borrows the string's own buffer, so the string must outlive the call and stay
// unchanged; callers therefore pass named variables or parameters.
const char16_t *wide(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

} // namespace

void *findEntry(const char *name)
{
    return testsupport::pluginEntry(CNMDIZEM_PATH, name);
}

void createDemo(const QString &path)
{
    testsupport::makeDemoDatabase(path, kPassword);
}

QpxWindowHandle loadScreen(const QString &path, const QString &user, const QString &company,
                           const QString &password)
{
    const QString protocol = QStringLiteral("sqlite");
    const QString none;
    const QString version = QStringLiteral("20.0.1.1;01/03/2024");
    return SCREEN_ENTRY(QOpLoadDllW)(0, wide(protocol), wide(path), wide(none), wide(user), wide(password),
                                     wide(company), wide(none), wide(version));
}

QpxWindowHandle loadScreenOnPostgres(const QString &host, int port, const QString &database, const QString &user,
                                     const QString &password, const QString &company)
{
    // Must be set before the load, which connects. It stays set for the process until someone
    // unsets it.
    qputenv("PGPORT", QByteArray::number(port));
    const QString protocol = QStringLiteral("postgres");
    const QString none;
    const QString version = QStringLiteral("20.0.1.1;01/03/2024");
    return SCREEN_ENTRY(QOpLoadDllW)(0, wide(protocol), wide(database), wide(host), wide(user), wide(password),
                                     wide(company), wide(none), wide(version));
}

QpxWindowHandle loadScreenOnPostgres(const server::ConnectionParams &login, const QString &company)
{
    return loadScreenOnPostgres(login.host, login.port, login.alias, login.user, login.password, company);
}

void unloadScreen()
{
    SCREEN_ENTRY(QOpUnLoadDll)();
}

SharedScreen::SharedScreen()
{
    const QString path = m_dir.filePath(QStringLiteral("demo.db"));
    createDemo(path);
    m_handle = loadScreen(path, QStringLiteral("DEMO"), QStringLiteral("5"));
}

// The body runs before the members are destroyed, so the database folder and the box recorder
// still exist during the unload.
SharedScreen::~SharedScreen()
{
    unloadScreen();
}

void ScreenTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath(QStringLiteral("demo.db"));
    createDemo(path);
}

// Also runs when the test loaded nothing or has already unloaded, hence the null check before
// cancelling.
void ScreenTest::TearDown()
{
    // A row left in edit would have the unload ask what becomes of it; the tests of that
    // question unload themselves.
    if (DtmNmDiZem)
        DtmNmDiZem->QryNmDiZem.cancel();
    unload();
}

QpxWindowHandle ScreenTest::load(const QString &user, const QString &company, const QString &password)
{
    return loadScreen(path, user, company, password);
}

void ScreenTest::unload()
{
    unloadScreen();
}

TFrmNmDiZem &ScreenTest::form() const
{
    if (!FrmNmDiZem)
        throw std::logic_error("no form FrmNmDiZem is loaded");
    return *FrmNmDiZem;
}

void ScreenTest::chooseCompany(int code)
{
    TQsCmbCodigo &selector = *form().cmbEmpresa;
    // The position in the code list is also the selector's item index; an unknown code gives -1
    // and stops here.
    const int index = selector.codigos().indexOf(QString::number(code));
    ASSERT_GE(index, 0) << "company " << code << " is not in the selector";
    selector.setItemIndex(index);
}

std::vector<int> ScreenTest::companiesOfRows() const
{
    db::DataSet &rows = DtmNmDiZem->QryNmDiZem;
    std::vector<int> companies;
    for (rows.first(); !rows.eof(); rows.next())
        companies.push_back(rows.fieldByName(QStringLiteral("COD_EMPR")).asInteger());
    // Leaves the screen on the first row, not on the one it was on before.
    rows.first();
    return companies;
}

qint64 ScreenTest::rowsInDatabase(int company) const
{
    // Uses a connection of its own, so it counts what is stored and not what the screen holds
    // unsaved.
    server::ConnectionParams file;
    file.protocol = QStringLiteral("sqlite");
    file.alias = path;
    const std::unique_ptr<server::AppServer> server = server::connectServer(file);
    db::Params params;
    params.add(QStringLiteral("empresa"), db::FieldType::Integer).setAsInteger(company);
    const db::RowSet rows = server->open(QStringLiteral("DtsPTemporal"),
                                        QStringLiteral("SELECT COUNT(*) FROM NM_DIZEM WHERE COD_EMPR = :empresa"),
                                        params).toRowSet();
    // COUNT(*) returns one row even when nothing matches, so the first cell exists and reads 0.
    return rows.rows.at(0).at(0).toLongLong();
}

} // namespace screentest
