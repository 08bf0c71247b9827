#pragma once
// The kit's query-by-example button. Bound to a client dataset, it remembers the dataset's
// command as the base of its queries (Inicializar) and reopens the dataset with a condition
// appended (Qquery). A click opens the entry in which the user states a condition per
// column; what the user types reaches the server only as bound parameter values.
// Threading: the user-interface thread. Ownership: the dataset is not owned.
#include "suite/controls/Export.h"
#include "suite/controls/QbeCondition.h"

#include <QStringList>
#include <QToolButton>
#include <optional>

namespace db {
class ClientDataSet;
}

class CONTROLS_EXPORT TQSDBQbe : public QToolButton {
    Q_OBJECT
public:
    explicit TQSDBQbe(QWidget *parent = nullptr);
    ~TQSDBQbe() override;

    void SetDataset(db::ClientDataSet *dataSet);
    db::ClientDataSet *dataset() const { return m_dataSet; }

    // 1 when the base command has a WHERE clause (conditions join it with AND), else 0.
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // How dates are typed in the entry ("dd/MM/yyyy"); blank: the platform's short format.
    const QString &formatoFecha() const { return m_formatoFecha; }
    void setFormatoFecha(const QString &format) { m_formatoFecha = format; }
    // An entry accepted with nothing stated reruns the base command (all rows); off, it
    // leaves the rows as they are.
    bool todosSinCondicion() const { return m_todosSinCondicion; }
    void setTodosSinCondicion(bool on) { m_todosSinCondicion = on; }
    // Text compared upper-cased on both sides.
    bool sqlUpperCase() const { return m_sqlUpperCase; }
    void setSQLUpperCase(bool on) { m_sqlUpperCase = on; }
    // The flat look (the capture turns it off when it shows).
    bool flat() const { return autoRaise(); }
    void setFlat(bool flat) { setAutoRaise(flat); }
    // Resource-only: kept as set, read by nothing in the kit itself.
    bool permiteFiltro() const { return m_permiteFiltro; }
    void setPermiteFiltro(bool on) { m_permiteFiltro = on; }
    bool refrescar() const { return m_refrescar; }
    void setRefrescar(bool on) { m_refrescar = on; }

    // Remembers the bound dataset's command text as the base; with abrir, also opens it.
    void Inicializar(bool abrir);
    // The base of the queries: what Inicializar remembered, else the dataset's command.
    QString sqlBase() const;
    // Reopens the dataset with the condition appended to the base (empty: all rows). A row in
    // edit or insert is posted first; a refused post raises and the dataset stays as it was.
    void Qquery(const QString &condition);
    // Reopens the dataset with a built condition and its bound values; posts first, as Qquery.
    void runCondition(const controls::QbeCondition &condition);

    // The click: the entry, modal through the dialog service; on OK the query runs again.
    // Raises what building or running the query raises (a click runs it through the guard).
    void abrirConsulta();

    // A condition is in force: the dataset was last reopened with one (by the entry or by
    // Qquery), so it may hold fewer rows than the base command gives.
    bool condicionActiva() const { return m_condicionActiva; }
    // The labels of the columns the entry's condition states; empty for one given as text.
    const QStringList &columnasCondicion() const { return m_columnasCondicion; }
    // Reopens the dataset with the base command alone (every row); posts first, as Qquery.
    void quitarCondicion();

signals:
    // The condition in force came or went, or now states other columns.
    void condicionCambiada();

private:
    db::ClientDataSet &boundDataSet() const;
    void fijarCondicion(bool activa, const QStringList &columnas);

    db::ClientDataSet *m_dataSet = nullptr;
    std::optional<QString> m_base;
    int m_tag = 0;
    QString m_formatoFecha;
    bool m_todosSinCondicion = false;
    bool m_sqlUpperCase = false;
    bool m_permiteFiltro = true;
    bool m_refrescar = false;
    std::vector<controls::QbeTerm> m_lastTerms;
    bool m_condicionActiva = false;
    QStringList m_columnasCondicion;
};
