#pragma once
// A demo database per test and the plug-in loaded from it through QOpLoadDllW, as the host
// does; every box goes to a recorder. The screen's objects are reached through the module-wide
// references and their components by objectName.
#include "plugin/CNmDiZem.h"
#include "screen/UNmDiZem.h"
#include "platform/ui/RecordingDialogs.h"
#include "suite/server/Backend.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace screentest {

inline const QString kPassword = QStringLiteral("clave demo");

// The exported entry by name; the test fails when the library or the entry is missing.
void *findEntry(const char *name);
#define SCREEN_ENTRY(name) (reinterpret_cast<decltype(&::name)>(::screentest::findEntry(#name)))

// The demo database written into the file.
void createDemo(const QString &path);
// The load entry with the database file as alias; returns the window handle.
QpxWindowHandle loadScreen(const QString &path, const QString &user, const QString &company,
                           const QString &password = kPassword);
// The load entry as the host calls it for a PostgreSQL server: server, database, role and its
// password; the port goes through PGPORT, as the host hands it to libpq for the whole process.
QpxWindowHandle loadScreenOnPostgres(const QString &host, int port, const QString &database, const QString &user,
                                     const QString &password, const QString &company);
// The same with a role's connection values as the test databases hand them out.
QpxWindowHandle loadScreenOnPostgres(const server::ConnectionParams &login, const QString &company);
void unloadScreen();

// One demo database and one loaded screen for a whole suite of read-only checks.
class SharedScreen {
public:
    SharedScreen();
    ~SharedScreen();
    QpxWindowHandle handle() const { return m_handle; }

private:
    QTemporaryDir m_dir;
    ui::RecordingDialogs::Scope m_dialogs;
    QpxWindowHandle m_handle = 0;
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The load entry with the demo database as alias; returns the window handle.
    QpxWindowHandle load(const QString &user, const QString &company, const QString &password = kPassword);
    void unload();

    // The loaded form; the test fails when there is none.
    TFrmNmDiZem &form() const;
    template<class T = QWidget>
    T *component(const QString &name) const
    {
        return form().findChild<T *>(name);
    }
    // Picks the company in the base form's selector, as the user does.
    void chooseCompany(int code);
    // COD_EMPR of every row of QryNmDiZem, in order.
    std::vector<int> companiesOfRows() const;
    // Rows of NM_DIZEM of the company in the database file itself.
    qint64 rowsInDatabase(int company) const;

    QTemporaryDir dir;
    QString path;
    ui::RecordingDialogs::Scope dialogs;
};

} // namespace screentest
