#pragma once
// The host framework's base form: toolbar, navigator, query-by-example button, grid, company
// selector, menu, scroll box for the editors and the connection to the application server.
// A screen derives from it, places its editors in areaEdicion(), binds its main dataset to
// dtsFrm and DBQbe1, and runs FormCreate() once after construction (the form's creation
// handler), calling the base version inside its own.
// Threading: the user-interface thread.
// Ownership: the form deletes itself when its owner releases it (or goes); deleting the form
// first is fine too. Widgets are Qt children; the main dataset and report holders are not owned.
#include "suite/framework/Export.h"
#include "suite/framework/CompanyAccess.h"
#include "suite/framework/SDCOMConnection.h"
#include "suite/controls/SClientDataSet.h"
#include "suite/controls/TQNavegador.h"
#include "suite/controls/TQNotas.h"
#include "suite/controls/TQSDBQbe.h"
#include "suite/controls/TQsCmbCodigo.h"
#include "suite/controls/TQuelvoDBgrid.h"
#include "platform/db/DataSource.h"
#include "platform/ui/OwnerToken.h"

#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QScrollArea;
class QToolButton;

// gByParametro, read by the base start-up: which jobs on the main dataset the framework does.
// Open the rows at start-up (otherwise the user's first query opens them).
inline constexpr quint8 kParametroAbrirFilas = 0x1;
// Narrow the rows to the current company (otherwise the company is left to the user's query).
inline constexpr quint8 kParametroFiltrarEmpresa = 0x2;

class FRAMEWORK_EXPORT TfrmFormaMaestro : public QWidget {
    Q_OBJECT
public:
    // owner: the component that owns the form (the application object's owner for a plug-in).
    explicit TfrmFormaMaestro(QObject *owner);
    ~TfrmFormaMaestro() override;

    QObject *owner() const { return m_ownerToken.owner(); }

    // The base start-up: connection, login check and session globals, the user's companies
    // in the selector, the Tag and cmbEmpresaChange() for the start company, then the main
    // dataset's rows of that company (as gByParametro says). Raises what fails: the login
    // refused, no company allowed, the server's errors.
    virtual void FormCreate();
    // Run at each change of company, after the Tag holds the new code and before the rows
    // are read again. The base shows the company in the status panel.
    virtual void cmbEmpresaChange();
    // Data change of dtsFrm (nullptr: the row as a whole). The base shows the row's number.
    virtual void dtsFrmDataChange(db::Field *field);
    // May the form close? A row of dtsFrm in edit or insert that was modified is the user's
    // typed work (an untouched one is cancelled without a word): the user saves it (the navigator's save, with all its checks), drops it, or stays. A
    // refused save is shown and keeps the row as typed and the form open. The form's close
    // event (its own close, the host's window closing) asks this through the guard.
    virtual bool FormCloseQuery();
    // The close of the plug-in's unload, which cannot stay: the row in edit or insert is
    // saved or dropped as the user says, asked again after a refused save; then the form
    // closes.
    void cerrarAlDescargar();

    // Resize the form, in pixels.
    void CambiarTamano(int width, int height);
    void CambiarAltura(int height);
    // The holders of the screen's reports, for the preview (kept, not owned).
    void LxAsignarRptPreview(const QList<QObject *> &holders);
    // How far a long report has got: the step ("rows", "pages") and how much of it is done.
    using ReportProgress = std::function<void(const QString &step, int done, int total)>;
    // The screen's report of the rows it holds, written to a PDF file without a window (the
    // host's job mode). A screen without a report raises core::Error.
    virtual void exportarReportePdf(const QString &file, const ReportProgress &progress);
    // The screen's check of its company's data written to a file (.csv or .pdf) without a
    // window; returns how many faults it lists. A screen without a check raises core::Error.
    virtual int exportarRevision(const QString &file, const ReportProgress &progress);
    // The rows the screen holds written to a file (the screen's menu and the host's job mode):
    // CSV with the separator given (';' or ','), or an Excel workbook for a name ending in
    // ".xlsx". A screen without an export raises core::Error.
    virtual void exportarFilas(const QString &file, char separator, const ReportProgress &progress);
    // The rows of a CSV file into the screen's table, all or nothing; a dry run stores nothing.
    struct ImportOptions {
        bool dryRun = false;
        bool replace = false; // the stored rows of what the file names give way to its rows
    };
    struct ImportAnswer {
        bool accepted = false; // stored, or in a dry run: would be
        QString text;          // for the user: what was (or would be) done with each row
    };
    // A screen without an import raises core::Error; so does a file that cannot be read.
    virtual ImportAnswer importarFilas(const QString &file, const ImportOptions &options,
                                       const ReportProgress &progress);
    QList<QObject *> reportHolders() const;

    // The widget of ScBFrm on which the screen places its editors at absolute positions.
    QWidget *areaEdicion() const { return m_areaEdicion; }
    // The dataset of dtsFrm and DBQbe1 that the start-up opened (nullptr before).
    db::ClientDataSet *datasetPrincipal() const { return m_principal; }
    // The command the screen gave the main dataset, before the company condition.
    const QString &sqlPrincipal() const { return m_sqlPrincipal; }
    // The companies of the selector, in its order.
    const std::vector<CompanyItem> &empresas() const { return m_empresas; }

    // Non-visual components.
    SDCOMConnection DCOMCnction;
    SClientDataSet CdsGnEmpre;
    db::DataSource dtsFrm;

    // Menu.
    QMenuBar *MMnFrm = nullptr;
    QMenu *Archivo1 = nullptr;
    QAction *Imprimir3 = nullptr;      // preview
    QAction *PrepararPgina1 = nullptr; // printer setup
    QAction *Imprimir1 = nullptr;      // print

    // Band with the tool panel and the logo.
    QWidget *GridPanel1 = nullptr;
    QWidget *PnlMenu = nullptr;
    QToolButton *spbReporte = nullptr; // print
    QToolButton *spbPreview = nullptr; // preview
    TQSDBQbe *DBQbe1 = nullptr;
    TQNotas *NotasQuelvo = nullptr;
    QWidget *PnlFiltQbe = nullptr;      // shown while a query-by-example condition is in force
    QLabel *LblFiltQbe = nullptr;       // "Filtrado por <columns>"
    QToolButton *spbQuitarFiltro = nullptr; // every row again
    TQNavegador *QNvgdrFrm = nullptr;
    QWidget *PnlQuelvo = nullptr;
    QLabel *ImgQuelvo = nullptr;

    // Main panel: grid and editing area, then the audit and status panels.
    QWidget *PnlFrmPrncpal = nullptr;
    QWidget *Panel2 = nullptr;
    QWidget *PnlGrdFrm = nullptr;
    TQuelvoDBgrid *DBGFrm = nullptr;
    QScrollArea *ScBFrm = nullptr;
    QWidget *pnlAuditor = nullptr;
    QLabel *LblAuditor = nullptr;
    QWidget *PnlStatus = nullptr;
    TQsCmbCodigo *cmbEmpresa = nullptr;
    QLabel *StbUsuario = nullptr;
    QLabel *StbEmpresa = nullptr;
    QLabel *StbRegistro = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenu();
    void buildBand();
    void buildMainPanel();
    void buildFilterPanel();
    void mostrarFiltro();

    void llenarEmpresas();
    db::ClientDataSet &bindDatasetPrincipal();
    void prepararDatasetPrincipal(db::ClientDataSet &principal);
    void asignarEmpresa(int index);
    void empresaSeleccionada();
    void cambiarEmpresa(int index);
    [[noreturn]] void volverAEmpresa(int index, std::exception_ptr failure);
    void reconsultarPrincipal();
    void ajustarAreaEdicion();
    void mostrarRegistro();
    bool filaEnEdicion() const;
    // Cancels a row in edit or insert that was not modified; true when no row is left in edit.
    bool descartarFilaSinCambios();
    QMessageBox::StandardButton preguntarGuardar(QMessageBox::StandardButtons buttons) const;
    void guardarFila();
    void descartarFila();

    QWidget *m_areaEdicion = nullptr;
    std::vector<CompanyItem> m_empresas;
    int m_indiceEmpresa = -1;
    bool m_llenandoEmpresas = false;
    db::ClientDataSet *m_principal = nullptr;
    QString m_sqlPrincipal;
    bool m_filtraEmpresa = false;
    QList<QPointer<QObject>> m_reportHolders;
    bool m_cerrandoAlDescargar = false;
    // Last, so that it goes first: the owner's token goes as soon as the form's own parts do.
    ui::OwnerToken m_ownerToken;
};
