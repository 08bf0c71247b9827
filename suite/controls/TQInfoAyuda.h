#pragma once
// The kit's information labels: a label given information keys and armed with a program's
// path shows, on a mouse press, that path and the value of each key in the current row.
// Threading: the user-interface thread. Ownership: the labels and the dataset are not
// owned; a label destroyed first is simply forgotten.
#include "suite/controls/Export.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QWidget>
#include <vector>

namespace db {
class DataSet;
}

class CONTROLS_EXPORT TQInfoAyuda : public QObject {
    Q_OBJECT
public:
    explicit TQInfoAyuda(QObject *parent = nullptr);
    ~TQInfoAyuda() override;

    // The dataset whose current row supplies the keys' values, unless a label names its own.
    db::DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(db::DataSet *dataSet) { m_dataSet = dataSet; }

    // Gives the label its keys (lower-case columns joined by ";") and the fields that supply
    // them, in the same order; replaces what the label had.
    void CrearLlavesInformacion(const QString &keys, const QString &fields, QWidget *label,
                                db::DataSet *dataSet = nullptr);
    // Arms label i with path i. Labels past the end of the paths are disarmed: a shorter
    // array arms fewer labels, and nothing fails.
    void AsignarEventosMouseDown(const QList<QWidget *> &labels, const QVariantList &paths);

    bool isArmed(const QWidget *label) const;
    // What a press on the label shows: "Programa: <path>" and a line "key = value" per key.
    QString informacion(const QWidget *label) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QPointer<QWidget> label;
        QStringList keys;
        QStringList fields;
        db::DataSet *dataSet = nullptr;
        bool armed = false;
        QString path;
    };
    Entry &entryFor(QWidget *label);
    const Entry *findEntry(const QObject *label) const;

    db::DataSet *m_dataSet = nullptr;
    std::vector<Entry> m_entries;
};
