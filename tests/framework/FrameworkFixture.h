#pragma once
// A demo database per test and the login globals of a desktop pointing to it, as the load
// entry leaves them before the form exists; boxes go to a recorder. TestForm is a screen on
// the base form with its main dataset over the distribution rows, recording what its
// handlers saw and in which order.
#include "tests/support/QtPrinters.h"
#include "suite/framework/UFormaMaestro.h"
#include "suite/framework/Ugnnorma.h"
#include "suite/controls/TQSDBQbe.h"
#include "suite/demo/DemoData.h"
#include "tests/support/DemoDatabase.h"
#include "suite/server/Backend.h"
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/db/Value.h"
#include "platform/ui/Application.h"
#include "platform/ui/RecordingDialogs.h"

#include <QPointer>
#include <QTemporaryDir>
#include <map>
#include <set>
#include <gtest/gtest.h>

namespace frameworktest {

inline const QString kPassword = QStringLiteral("secreto 1");

class TestForm : public TfrmFormaMaestro {
public:
    explicit TestForm(QObject *owner) : TfrmFormaMaestro(owner)
    {
        setObjectName(QStringLiteral("FrmPrueba"));
        QryNmDiZem.setName(QStringLiteral("QryNmDiZem"));
        QryNmDiZem.setProviderName(QStringLiteral("DtsPNmDiZem"));
        QryNmDiZem.setRemoteServer(DCOMCnction.server());
        QryNmDiZem.setCommandText(QStringLiteral("SELECT * FROM NM_DIZEM"));
        QryNmDiZem.afterOpen = [this](db::DataSet &) {
            events << QStringLiteral("open %1").arg(ui::application().tag());
        };
    }
    ~TestForm() override { dtsFrm.setDataSet(nullptr); }

    void FormCreate() override
    {
        DBQbe1->SetDataset(&QryNmDiZem);
        dtsFrm.setDataSet(&QryNmDiZem);
        gByParametro = parametro;
        TfrmFormaMaestro::FormCreate();
    }
    void cmbEmpresaChange() override
    {
        TfrmFormaMaestro::cmbEmpresaChange();
        events << QStringLiteral("change %1 %2")
                      .arg(ui::application().tag())
                      .arg(QryNmDiZem.isActive() ? QStringLiteral("with rows") : QStringLiteral("before rows"));
        if (const auto refused = refusals.find(ui::application().tag()); refused != refusals.end())
            throw core::Error(refused->second);
    }

    SClientDataSet QryNmDiZem;
    QStringList events;
    quint8 parametro = kParametroAbrirFilas | kParametroFiltrarEmpresa;
    std::map<int, QString> refusals; // cmbEmpresaChange refuses these companies with these texts
};

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("demo.db"));
        testsupport::makeDemoDatabase(path, kPassword);
        clearSession();
        login(QString::fromLatin1(demo::kPayrollUser), kPassword, QStringLiteral("5"));
    }

    void TearDown() override
    {
        delete form;
        clearSession();
        ui::application().setTag(0);
    }

    static void clearSession()
    {
        for (QString *global : {&gStParSrv, &gStParUsu, &gStParPas, &gStParEmp, &gStAliasCnx, &gStProtocolo,
                                &gStCodiUsua, &gStPassUsua, &gStCodiEmpr, &gStTipoUsuario})
            global->clear();
        gByParametro = 0;
    }

    void login(const QString &user, const QString &password, const QString &company)
    {
        gStProtocolo = QStringLiteral("sqlite");
        gStAliasCnx = path;
        gStParUsu = user;
        gStParPas = password;
        gStParEmp = company;
    }

    TestForm &createForm()
    {
        form = new TestForm(&owner);
        return *form;
    }

    // A statement on a connection of the test's own: another desktop looking at the database.
    db::RowSet query(const QString &sql, const std::vector<QVariant> &values = {}) const
    {
        return server::openSqliteBackend(path, server::SqliteOpenMode::OpenExisting)->query(sql, values);
    }
    qint64 count(const QString &sql, const std::vector<QVariant> &values = {}) const
    {
        return query(sql, values).rows.at(0).at(0).toLongLong();
    }
    // The COD_EMPR of every row the main dataset holds.
    static std::set<int> companiesOf(db::DataSet &data)
    {
        std::set<int> codes;
        for (data.first(); !data.eof(); data.next())
            codes.insert(data.fieldByName(QStringLiteral("COD_EMPR")).asInteger());
        return codes;
    }

    ui::RecordingDialogs::Scope dialogs;
    QTemporaryDir dir;
    QString path;
    QObject owner;
    QPointer<TestForm> form;
};

} // namespace frameworktest
