#pragma once
// The capture dialog: the modal, searchable list from which a lookup button's user picks one
// row. This unit holds its form: the search line, the grid and navigator over CdsTmp, the
// button panel and the branding panel.
// Threading: the user-interface thread.
// Ownership: the owner given to the constructor releases the dialog (or the dialog is deleted
// first); widgets are Qt children; the three lists are the dialog's, FDataSet is not.
#include "capture/Export.h"
#include "suite/controls/SClientDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/OwnerToken.h"

#include <QDialog>
#include <QStringList>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class TQNavegador;
class TQPField;
class TQSDBQbe;
class TQsCmbCodigo;
class TQuelvoDBgrid;
namespace db {
class DataSet;
}
namespace ui {
class Label;
}

class CAPTURE_EXPORT TCaptura : public QDialog {
    Q_OBJECT
public:
    // owner: the component that owns the dialog (the application object's owner for the
    // plug-in); null leaves the dialog to whoever deletes it.
    explicit TCaptura(QObject *owner);
    ~TCaptura() override;

    QObject *owner() const { return m_ownerToken.owner(); }

    // Search line.
    ui::Label *Label3 = nullptr;
    TQsCmbCodigo *CmbCampos = nullptr;
    ui::Label *Label4 = nullptr;
    QLineEdit *edtBusqueda = nullptr;
    ui::Label *Label5 = nullptr;
    QLineEdit *edtValor = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    // The rows.
    TQuelvoDBgrid *DBGrid1 = nullptr;
    TQNavegador *QNavegador1 = nullptr;
    // Button panel.
    QFrame *Panel2 = nullptr;
    QPushButton *BitBtnAceptar = nullptr;
    QPushButton *BitBtn2 = nullptr;
    TQSDBQbe *QSDBQbe1 = nullptr;
    QPushButton *BitBtn3 = nullptr;
    // Branding panel.
    QFrame *sistemas = nullptr;
    QLabel *ImgQuelvo = nullptr;
    ui::Label *LblVersion = nullptr;

    // Non-visual components; CdsTmp comes first so that Datos1 leaves it before it goes.
    SClientDataSet CdsTmp;
    db::DataSource Datos1;

    // State of the current run. FDataSet and CdsTmp's server are the lookup button's, held
    // only while the run lasts.
    bool FBoAbrir = false;
    std::unique_ptr<QStringList> FVariables;
    std::unique_ptr<QStringList> FDestino;
    std::unique_ptr<QStringList> FValores;
    db::DataSet *FDataSet = nullptr;

    // The modal result a button closes the dialog with, or -1 when it closes nothing.
    static int modalResult(const QPushButton &button);

    // Handlers, bound as the form's resource binds them; each runs through the toolkit's guard.
    void FormShow();
    // Captures the chosen row's Variables columns and writes them into the Destino fields.
    void BitBtnAceptarClick();
    void Datos1DataChange(db::Field *field);
    void CdsTmpAfterOpen(db::DataSet &dataSet);
    void DBGrid1DblClick();
    void CmbCamposClick();
    // The text before the key takes effect is remembered: an unconvertible key is taken back.
    void edtBusquedaKeyPress();
    void edtBusquedaChange();
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindHandlers();
    void writeDestination(TQPField &component, qsizetype line, const QString &value);

    void buildSearchLine();
    void buildRows();
    void buildButtonPanel();
    void buildBrandingPanel();
    ui::Label *label(const char *name, const QString &caption, int left, int top);
    QPushButton *panelButton(const char *name, const QString &caption, int top);
    void closeWith(QPushButton *button, DialogCode result);
    // The focus on the first control and Aceptar the default button, as at the first opening.
    void startAsFirstOpened();

    ui::OwnerToken m_ownerToken;
};

// The module-wide instance; null while none exists.
extern CAPTURE_EXPORT TCaptura *Captura;

// Runs one capture for the lookup button, whose SQL its click handler has filled: the dialog
// lists the query's rows and writes the chosen one's columns into the button's destination.
// The dialog keeps nothing of the button or its screen once the run is over.
// Raises core::Error when no dialog exists, and what opening the query raises.
CAPTURE_EXPORT void EjecutarCaptura(TQPField &componente);
