#pragma once
// The kit's lookup button: a flat speed button that carries a lookup request (the query's
// lines, titles, which columns are captured into which fields) to the capture dialog, and
// gets back what was captured. The button only holds the request; its click handler,
// run through the toolkit's guard, fills it and starts the capture.
// Threading: the user-interface thread. Ownership: owns its string lists; the dataset and
// the remote server are not owned.
#include "suite/controls/Export.h"

#include <QStringList>
#include <QToolButton>
#include <functional>

namespace db {
class DataSet;
class RemoteServer;
}

class CONTROLS_EXPORT TQPField : public QToolButton {
    Q_OBJECT
public:
    explicit TQPField(QWidget *parent = nullptr);
    ~TQPField() override;

    // 0: the capture lists every row at once; otherwise it opens on its query by example.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Line i names the query's column captured for line i of Destino.
    QStringList Variables;
    // Line i names the field of DataSet that receives the value of line i.
    QStringList Destino;
    // The capture's caption and its column titles by position.
    QString Titulo;
    QStringList Titulos;
    // The lookup query as lines: the click handler empties and fills it.
    QStringList SQL;
    // Optional column of the query whose value in the chosen row goes to LookUpValue.
    QString LookUpField;
    QString DataBaseName = QStringLiteral("DBQuelvo");

    // The destination dataset, may be unset (values are then only captured).
    db::DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(db::DataSet *dataSet) { m_dataSet = dataSet; }
    // The application server the lookup query runs on: the form's connection.
    db::RemoteServer *remoteServer() const { return m_server; }
    void setRemoteServer(db::RemoteServer *server) { m_server = server; }

    // Written back by the capture: the values of the Variables lines, in order, and the
    // LookUpField column of the chosen row.
    QStringList Valores;
    QString LookUpValue;

    // The button's click handler (OnClick).
    std::function<void()> onClick;

private:
    int m_tag = 0;
    db::DataSet *m_dataSet = nullptr;
    db::RemoteServer *m_server = nullptr;
};
