#pragma once
// The distribution screen: the grid of the company's distribution rows above the editing area
// of the current row, on the framework's base form. Its start-up binds the data module's
// QryNmDiZem to the base form and sets the company context at every change of company.
// Threading: the user-interface thread.
// Ownership: as the base form (its owner releases it, or it is deleted first); widgets are Qt
// children; the data module and the generic data module are the plug-in's, not the form's, and
// outlive it at the unload: what the form lent the data module (its company rows, itself as
// the screen) it takes back when it goes, and its connection leaves the datasets on going.
#include "screen/Export.h"
#include "store/DistributionScreen.h"
#include "store/DistributionCheck.h"
#include "suite/framework/UFormaMaestro.h"
#include "suite/controls/SClientDataSet.h"
#include "suite/controls/TQNavegador.h"

#include <QColor>

class QGroupBox;
class TDtmNmDiZem;
class TQInfoAyuda;
class TQNotas;
class TQPField;
namespace ui {
class DBCheckBox;
class DBEdit;
class DBRadioGroup;
class Label;
}

class SCREEN_EXPORT TFrmNmDiZem : public TfrmFormaMaestro, public DistributionScreen {
    Q_OBJECT
public:
    // Builds the layout bound to DtmNmDiZem, which must exist (raises core::Error otherwise),
    // and registers with it as its screen. Runs no creation handler: FormCreate() follows
    // once the form is FrmNmDiZem.
    explicit TFrmNmDiZem(QObject *owner);
    ~TFrmNmDiZem() override;

    // The form's creation handler: binds QryNmDiZem, runs the base start-up, hands the
    // user and the company to the data modules.
    void FormCreate() override;
    // The company context: program paths of the information labels, their keys, the
    // accounting company code, the company row, and the node lists closed.
    void cmbEmpresaChange() override;
    void dtsFrmDataChange(db::Field *field) override;
    // Insert or edit while QryNmDiZem is already in insert or edit: a silent abort.
    void QNvgdrFrmBeforeAction(QObject *sender, TQNavegador::Button button);

    // Layout switches: 0 employees, 1 third parties; cost-centre controls shown always
    // (true) or as the company's DIS_CCOS says (false), emptying COD_CCOS where hidden.
    void CambiarTipo(qint16 pSmtipo) override;
    void ActivarCentrodeCosto(bool pBoActivar) override;
    QString treeEditorText(TreeEditor editor) const override;

    // Exit checks of the tree editors: what the editor shows must name a node of the
    // accounting company (a code together with its consecutive); raise with the focus kept.
    void DBEdtARB_SUCUExit(QObject *sender);
    void DBEdtARB_CSUCExit(QObject *sender);
    void DBEdtARB_PROYExit(QObject *sender);
    void DBEdtARB_CPROExit(QObject *sender);
    void DBEdtARB_AREAExit(QObject *sender);
    void DBEdtARB_CAREExit(QObject *sender);
    // The type picked while editing: identification and contract emptied, layout switched.
    void DBRGTIP_TERCChange(QObject *sender);

    // Lookup buttons: while the row is edited or inserted, the button's query for the company
    // in use goes to the capture dialog, which writes the chosen row into the edited row.
    void QPFldCOD_EMPLClick(QObject *sender);
    void QPFldCOD_TERCClick(QObject *sender);
    void QPFldARB_CSUCClick(QObject *sender);
    void QPFldARB_CPROClick(QObject *sender);
    void QPFldARB_CAREClick(QObject *sender);
    void QPFldCOD_CCOSClick(QObject *sender);

    QString getCodiUsua() const override;
    QString getNomProg() const override;

    // The report command of spbReporte, spbPreview, Imprimir3 and Imprimir1: spbPreview and
    // Imprimir3 preview the report prepared anew, the others print it on the default printer.
    void BitBtnReporte(QObject *sender);
    // The printer setup; its answer is not used.
    void PrepararPgina1Click(QObject *sender);
    void exportarReportePdf(const QString &file, const ReportProgress &progress) override;
    // The distribution check of the company in use, to a .csv or .pdf file.
    int exportarRevision(const QString &file, const ReportProgress &progress) override;
    // The command of RevisarDistribucion1 and spbRevisar: the check of the company in use,
    // with its progress, listed in FrmRevision; a double click on a line goes to its row.
    void RevisarDistribucionClick(QObject *sender);
    // Moves to the first row the line is about; raises core::Error when it cannot.
    void irAFilaDeRevision(const store::CheckLine &line);
    QAction *RevisarDistribucion1 = nullptr;
    QToolButton *spbRevisar = nullptr;

    // The exchange of the rows with a file (UNmDiZemExchange.cpp): the menu's "Exportar..." and
    // "Importar...", and the host's jobs. While a row is being edited both are refused.
    void exportarFilas(const QString &file, char separator, const ReportProgress &progress) override;
    ImportAnswer importarFilas(const QString &file, const ImportOptions &options,
                               const ReportProgress &progress) override;
    // Asks for the file and the format, then exports with a progress bar.
    void Exportar1Click(QObject *sender);
    // Asks for the file and whether it replaces, shows the dry run's answer, and imports when
    // the user accepts it.
    void Importar1Click(QObject *sender);
    QAction *Exportar1 = nullptr;
    QAction *Importar1 = nullptr;

    // Type line.
    ui::DBRadioGroup *DBRGTIP_TERC = nullptr;
    ui::DBCheckBox *DBChkDisFija = nullptr;
    QGroupBox *GBFechasProceso = nullptr;
    ui::Label *Label1 = nullptr;
    ui::DBEdit *DBEdit1 = nullptr;
    ui::Label *Label7 = nullptr;
    ui::DBEdit *DBEdit2 = nullptr;
    // Person line.
    ui::Label *LblNRO_CONT = nullptr;
    ui::DBEdit *DBEdtNRO_CONT = nullptr;
    TQNotas *QNotas1 = nullptr;
    ui::Label *LblCOD_EMPL = nullptr;
    ui::Label *LblCOD_TERC = nullptr;
    ui::DBEdit *DBEdtCOD_EMPL = nullptr;
    ui::Label *Label2 = nullptr;
    ui::DBEdit *DBEdtDtfNmbEmple = nullptr;
    ui::Label *Label3 = nullptr;
    ui::DBEdit *DBEdtDtfApeEmpl = nullptr;
    ui::Label *Label4 = nullptr;
    ui::DBEdit *DBEdtDtfCodInte = nullptr;
    TQPField *QPFldCOD_EMPL = nullptr;
    TQPField *QPFldCOD_TERC = nullptr;
    // Branch line.
    ui::Label *Label6 = nullptr;
    ui::DBEdit *DBEdtARB_SUCU = nullptr;
    ui::Label *Label5 = nullptr;
    ui::DBEdit *DBEdtARB_CSUC = nullptr;
    ui::Label *Label17 = nullptr;
    ui::DBEdit *DBEdtDtfNmbSucur = nullptr;
    TQPField *QPFldARB_CSUC = nullptr;
    ui::Label *Label13 = nullptr;
    ui::DBEdit *DBEdtDIS_PORC = nullptr;
    // Beside the share: the other rows of the contract or third party, this share as typed and
    // what is left to 100 %, at every keystroke.
    ui::Label *LblRestante = nullptr;
    // What a typed amount becomes over the contract's rows (FrmReparto).
    QToolButton *spbRepartir = nullptr;
    void spbRepartirClick(QObject *sender);
    // Project line.
    ui::Label *Label9 = nullptr;
    ui::DBEdit *DBEdtARB_PROY = nullptr;
    ui::Label *Label10 = nullptr;
    ui::DBEdit *DBEdtARB_CPRO = nullptr;
    ui::Label *Label15 = nullptr;
    ui::DBEdit *DBEdtDtfNmbProye = nullptr;
    TQPField *QPFldARB_CPRO = nullptr;
    // Area line.
    ui::Label *Label11 = nullptr;
    ui::DBEdit *DBEdtARB_AREA = nullptr;
    ui::Label *Label12 = nullptr;
    ui::DBEdit *DBEdtARB_CARE = nullptr;
    ui::Label *Label18 = nullptr;
    ui::DBEdit *DBEdtDtfNmbAreas = nullptr;
    TQPField *QPFldARB_CARE = nullptr;
    // Cost-centre line.
    ui::Label *Lblcod_ccos = nullptr;
    ui::DBEdit *DBEdtCOD_CCOS = nullptr;
    ui::DBEdit *DBEdtDtfNmbCodCcos = nullptr;
    TQPField *QPFldCOD_CCOS = nullptr;
    // Budget line.
    ui::Label *Label8 = nullptr;
    ui::DBEdit *DBEdit3 = nullptr;

    // Non-visual components.
    TQInfoAyuda *QInfoAyuda1 = nullptr;
    SClientDataSet qryError;
    SClientDataSet QryGnUempr;

    // The colour of the editors of derived names.
    static QColor colorNombreDerivado() { return QColor(0xE9, 0xE9, 0xE9); }
    // The remainder's colours: shares short of 100 % (the save warns), above the ceiling (it refuses).
    static QColor colorProporcionMenor() { return QColor(0xB0, 0x60, 0x00); }
    static QColor colorProporcionExcedida() { return QColor(0xC0, 0x00, 0x00); }

private:
    // The layout (UNmDiZemLayout.cpp).
    void buildTypeLine(QWidget *area);
    void buildPersonLine(QWidget *area);
    void buildTreeLines(QWidget *area);
    void buildCostCentreAndBudget(QWidget *area);
    void buildGrid();
    void ordenarTabulacion();
    ui::Label *label(QWidget *parent, const char *name, const QString &caption, int left, int top);
    ui::DBEdit *editor(QWidget *parent, const char *name, const char *field, int left, int top, int width);
    ui::DBEdit *derivedEditor(QWidget *parent, const char *name, const char *field, int left, int top, int width);
    TQPField *lookupButton(QWidget *parent, const char *name, int left, int top);

    struct TreeEditors;
    TreeEditors treeEditors(TreeEditor consecutive) const;
    void checkConsecutiveEditor(TreeEditor consecutive);
    void checkCodeEditor(TreeEditor consecutive);
    void bindEditingHandlers();
    void bindLookupHandlers();
    void bindReportCommands();
    void bindExchangeCommands();
    void refuseWhileEditing(const QString &action) const;
    // Fills the button's SQL with the lines and runs the capture; does nothing while browsing.
    void capturar(TQPField &button, const QStringList &lines);
    QStringList consultaArbol(int tarCodi) const;
    bool rowIsBeingEdited() const;

    void takeBackFromDataModule();
    // Shows the current row's remainder; the other rows' sum is read only when the row changed.
    void mostrarRestante();
    QMetaObject::Connection m_restanteAlTeclear;

    void pedirPathProgramas();
    void crearLlavesInformacion();
    void cargarEmpresa();
    void cerrarListasDeNodos();

    TDtmNmDiZem &m_data;
};

// The module-wide instance; null while none exists.
extern SCREEN_EXPORT TFrmNmDiZem *FrmNmDiZem;
