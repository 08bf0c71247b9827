#pragma once
// The kit's notes button: a click opens, through the dialog service, the note kept for the
// current row of DataSet under the current company (the application object's Tag), the form's
// name (Forma) and the value of its field Campo. Notes are rows of GN_NOTAS read and saved
// through the provider "DtsPNotas", stamped with the user's code and the moment of the save;
// each company keeps its own, as its rows are its own.
// Threading: the user-interface thread. Ownership: neither the dataset nor the server is owned.
#include "suite/controls/Export.h"

#include <QString>
#include <QDialog>
#include <QToolButton>

class QPlainTextEdit;
namespace db {
class ClientDataSet;
class DataSet;
class RemoteServer;
}

class CONTROLS_EXPORT TQNotas : public QToolButton {
    Q_OBJECT
public:
    explicit TQNotas(QWidget *parent = nullptr);
    ~TQNotas() override;

    db::DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(db::DataSet *dataSet) { m_dataSet = dataSet; }
    // Where the notes are kept; unset, the server of DataSet when it is a client dataset.
    db::RemoteServer *remoteServer() const;
    void setRemoteServer(db::RemoteServer *server) { m_server = server; }

    QString TituloForma; // the notes dialog's title
    QString Forma;       // the first half of a note's key: the form's name
    QString Campo;       // the field of DataSet whose value in the current row completes the key
    // The logged-in user's code (a wide string), stamped on the notes saved.
    QString Usuario;

    // The note of the current row: its text, empty when there is none.
    QString leerNota() const;
    // Stores the text as the note of the current row (a new row or the one kept).
    void guardarNota(const QString &text) const;
    // The click: the notes dialog, modal through the dialog service; OK saves the text.
    void abrirNotas();

private:
    QString llave() const;
    void openNotes(db::ClientDataSet &notes) const;

    db::DataSet *m_dataSet = nullptr;
    db::RemoteServer *m_server = nullptr;
};

// The dialog the notes button shows: the note's text in "TexNota".
class CONTROLS_EXPORT QNotasDialogo : public QDialog {
    Q_OBJECT
public:
    QNotasDialogo(const QString &title, const QString &text, QWidget *parent = nullptr);
    QString texto() const;
    void setTexto(const QString &text);

private:
    QPlainTextEdit *m_text;
};
