#pragma once
// The data module of the distribution screen: the distribution rows of NM_DIZEM and the
// reference datasets over the accounting tree, people, contracts, cost centres, the company's
// parameters and process periods. Every dataset runs through a provider of the application
// server that the form hands over (setRemoteServer); nothing is opened at creation.
// Threading: the user-interface thread. Ownership: Qt parent = owner; the module owns its
// datasets; the remote server and the company dataset are the form's, and the form goes first
// at the unload: a server that goes leaves the datasets without one, and the form takes its
// company dataset (and itself as the screen) back as it goes.
#include "store/DistributionScreen.h"
#include "store/Export.h"
#include "store/ShareRemainder.h"
#include "suite/controls/SClientDataSet.h"
#include "platform/ui/DataModule.h"

#include <array>
#include <memory>

namespace report {
class Report;
}

class STORE_EXPORT TDtmNmDiZem : public ui::DataModule {
    Q_OBJECT
    // Whether the current row's process period is marked ("S") in NM_ACDIS; runs a query.
    Q_PROPERTY(bool MostrarFechasProceso READ GetMostrarFechasProceso)
public:
    // Sets DtmNmDiZem first, builds the datasets, binds the field and derived-name handlers,
    // then runs DataModuleCreate.
    explicit TDtmNmDiZem(QObject *owner);
    ~TDtmNmDiZem() override;

    // The connection's application server, for every dataset of the module.
    void setRemoteServer(db::RemoteServer *server);
    // The form's company dataset (CdsGnEmpre), where DtfNmbEmpresa looks up INI_EMPR and the
    // report reads the company row; nullptr takes it back (no report then).
    void setCompanyDataSet(db::DataSet *companies);
    db::DataSet *companyDataSet() const { return m_companies; }
    // The screen whose editors and switches the handlers use; nullptr when it goes away.
    // A handler that needs the screen while none is registered raises core::Error.
    void setScreen(DistributionScreen *screen) { m_screen = screen; }
    DistributionScreen *screen() const { return m_screen; }

    // Creation handler: attaches the row-change handler of QryNmDiZem; opens nothing.
    void DataModuleCreate();
    void QryNmDiZemAfterScroll(db::DataSet &dataSet);
    // Fills the names of the row's branch, project, area, person and cost centre.
    void QryNmDiZemCalcFields(db::DataSet &dataSet);
    // Fills an empty NRO_CONT from the employee's active contract; never refuses.
    void QryNmDiZemCOD_EMPLValidate(db::Field &sender);
    // Refuse a tree code or consecutive that names no node of the accounting company; a
    // code is checked together with the consecutive its editor shows.
    void QryNmDiZemARB_CSUCValidate(db::Field &sender);
    void QryNmDiZemARB_SUCUValidate(db::Field &sender);
    void QryNmDiZemARB_CPROValidate(db::Field &sender);
    void QryNmDiZemARB_PROYValidate(db::Field &sender);
    void QryNmDiZemARB_CAREValidate(db::Field &sender);
    void QryNmDiZemARB_AREAValidate(db::Field &sender);
    // Reads the share as typed: a finite number from 0 up, or nothing; any other text is refused.
    void QryNmDiZemDIS_PORCSetText(db::Field &sender, const QString &text);

    // Defaults of a new row; the change stamp of an edit.
    void QryNmDiZemNewRecord(db::DataSet &dataSet);
    void QryNmDiZemAfterEdit(db::DataSet &dataSet);
    // Completes and checks the row before it is saved; raises to stop the save.
    void QryNmDiZemBeforePost(db::DataSet &dataSet);

    // Re-runs QryNmAcdis for the current company and row's period: true when marked "S".
    bool GetMostrarFechasProceso();

    // The distribution report over the company row and QryNmDiZem; made by setCompanyDataSet,
    // null before. Its variables are answered by frxNmDiZemGetValue.
    report::Report *frxNmDiZem() const { return m_report.get(); }
    // "gStNomProg" and "gStCodUsua" from the screen's getters; other names left as they came.
    void frxNmDiZemGetValue(const QString &VarName, QVariant &Value);

    // The distribution rows.
    SClientDataSet QryNmDiZem;
    // One tree node's name by its code: branch, project, area.
    SClientDataSet QryIcArbSu;
    SClientDataSet QryIcArbPr;
    SClientDataSet QryIcArbAr;
    // Every node of one kind of the accounting company: branches, projects, areas.
    SClientDataSet QryIcArbolSucu;
    SClientDataSet QryArbolProy;
    SClientDataSet QryArbolArea;
    // Reference rows: employee, contract, third party, cost centre.
    SClientDataSet QryBiEmple;
    SClientDataSet QryNmContr;
    SClientDataSet QryGnTerce;
    SClientDataSet QryGnCcost;
    // The company's interface parameters and its process periods.
    SClientDataSet QryNmParic;
    SClientDataSet QryNmAcdis;
    // Commands written at run time.
    SClientDataSet QryTemporal;
    // What is left to 100 % for the current row's contract or third party while it is typed.
    store::ShareRemainder Restante;
    // The current row's balance with its share as the editor shows it.
    store::ShareBalance RestanteProporcion(const QString &typedShare);

    QString gStCodUsua;       // the logged-in user's code, written by the audit stamps
    qint32 gEmpresaZemar = 0; // the accounting company code: selects the nodes of IC_ARBOL

    // Every dataset of the module, in declaration order.
    std::array<SClientDataSet *, 14> dataSets();

private:
    struct TreeKind;
    static const TreeKind kBranch, kProject, kArea;

    // The highest RMT_DISE of the current company, 0 when it has none.
    qint32 MaximoConsecutivo();
    // Refuses a share total above 100.001 for the row's contract or third party; warns below 100.
    void VerificarProporcion();

    DistributionScreen &requireScreen() const;
    void validateCode(const TreeKind &kind, db::Field &sender);
    void validateConsecutive(const TreeKind &kind, db::Field &sender);
    void checkPair(const TreeKind &kind);
    void checkPersonAndContract(db::DataSet &row);
    void stamp(db::DataSet &row, const char *operation);

    void bindHandlers();
    // Each leaves its names empty when the row has no source value for them.
    void fillNodeName(db::DataSet &row, const char *codeField, SClientDataSet &lookup, const char *nameField);
    void fillPerson(db::DataSet &row);
    void fillCostCentreName(db::DataSet &row);

    // The datasets' declarations (DNmDiZemDataSets.cpp).
    void buildDistribution();
    void buildNodeLookups();
    void buildNodeLists();
    void buildReferences();

    DistributionScreen *m_screen = nullptr;
    db::DataSet *m_companies = nullptr;
    std::unique_ptr<report::Report> m_report;
};

// The module-wide instance; null while none exists.
extern STORE_EXPORT TDtmNmDiZem *DtmNmDiZem;
