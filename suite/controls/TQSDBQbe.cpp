/*
 * Reopens a client dataset with conditions appended to a remembered base command. A click runs
 * abrirConsulta, which gathers terms in the entry dialog, builds a condition from them and hands
 * it to runCondition; Qquery brings plain text to the same place. The base, the last terms and the
 * condition in force are kept between runs, and fijarCondicion announces changes to the last of
 * these.
 */
#include "suite/controls/TQSDBQbe.h"
#include "suite/controls/Texts.h"
#include "suite/controls/QbeEntryDialog.h"
#include "platform/core/Error.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"

TQSDBQbe::TQSDBQbe(QWidget *parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(this, &QToolButton::clicked, this, [this] { ui::guarded([this] { abrirConsulta(); }); });
}

TQSDBQbe::~TQSDBQbe() = default;

void TQSDBQbe::SetDataset(db::ClientDataSet *dataSet)
{
    // The last terms survive rebinding the same dataset, but the base is dropped either way, so
    // the next use reads the command text afresh.
    if (dataSet != m_dataSet)
        m_lastTerms.clear();
    m_dataSet = dataSet;
    m_base.reset();
}

db::ClientDataSet &TQSDBQbe::boundDataSet() const
{
    if (!m_dataSet)
        throw core::Error(controls::texts::noDataSetBound(objectName()));
    return *m_dataSet;
}

void TQSDBQbe::Inicializar(bool abrir)
{
    // Stored before Qquery runs, because the query is built from this base.
    m_base = boundDataSet().commandText();
    m_lastTerms.clear();
    fijarCondicion(false, {});
    if (abrir)
        Qquery(QString());
}

QString TQSDBQbe::sqlBase() const
{
    return m_base ? *m_base : boundDataSet().commandText();
}

void TQSDBQbe::Qquery(const QString &condition)
{
    runCondition({condition, {}, {}});
}

void TQSDBQbe::runCondition(const controls::QbeCondition &condition)
{
    db::ClientDataSet &ds = boundDataSet();
    // Closing drops a row in edit or insert: it is saved first, as a move does; a refused
    // save keeps it and runs no query.
    if (ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert)
        ds.post();
    const QString base = sqlBase();
    // Keeping the base apart from the command makes conditions replace each other: after " WHERE
    // A=1", a run with " WHERE B=2" yields the base plus " WHERE B=2", not both.
    m_base = base;
    ds.close();
    ds.setCommandText(base + condition.text);
    // Told before the rows are read: a failed read leaves the dataset closed on this command.
    fijarCondicion(!condition.isEmpty(), condition.columns);
    // Parameters are looked up by name in the new command, so this has to follow setCommandText
    // and precede open.
    for (const db::Param &p : condition.params) {
        db::Param &target = ds.paramByName(p.name());
        target.setType(p.type());
        target.setValue(p.value());
    }
    ds.open();
}

void TQSDBQbe::quitarCondicion()
{
    Qquery(QString());
}

void TQSDBQbe::fijarCondicion(bool activa, const QStringList &columnas)
{
    // Rerunning a condition over the same columns emits nothing, even when its values differ.
    if (activa == m_condicionActiva && columnas == m_columnasCondicion)
        return;
    m_condicionActiva = activa;
    m_columnasCondicion = columnas;
    emit condicionCambiada();
}

void TQSDBQbe::abrirConsulta()
{
    db::ClientDataSet &ds = boundDataSet();
    const QString base = sqlBase();
    // The columns come from the dataset's fields: open it without rows to learn them.
    if (!ds.isActive() && ds.fields().count() == 0)
        Qquery(m_tag != 0 ? QStringLiteral(" AND 1=0") : QStringLiteral(" WHERE 1=0"));
    const std::vector<controls::QbeColumn> columns = controls::qbeColumnsOf(ds, base);

    QbeEntryDialog entry(columns, m_formatoFecha, m_lastTerms, window());
    if (ui::dialogs().execModal(entry) != QDialog::Accepted)
        return;
    const std::vector<controls::QbeTerm> terms = entry.terms();
    controls::QbeSettings settings;
    settings.baseHasWhere = m_tag != 0;
    settings.upperCase = m_sqlUpperCase;
    settings.dateFormat = m_formatoFecha;
    settings.paramPrefix = controls::qbeParamPrefix(base);
    const controls::QbeCondition condition = controls::buildQbeCondition(columns, terms, settings);
    // Remembered before the empty check, so an entry accepted blank also opens blank next time.
    m_lastTerms = terms;
    if (condition.isEmpty() && !m_todosSinCondicion)
        return;
    runCondition(condition);
}
