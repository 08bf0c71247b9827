/*
 * Shows a message with the program path and key values of a label when the label is pressed with
 * the mouse. CrearLlavesInformacion() gives a label its keys and fields, AsignarEventosMouseDown()
 * its path and the armed state; both may come in either order, as each creates the entry if
 * needed. The event filter then answers presses on armed labels with the text from informacion(),
 * read from the dataset at that moment.
 */
#include "suite/controls/TQInfoAyuda.h"
#include "suite/controls/Texts.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"

#include <QEvent>

TQInfoAyuda::TQInfoAyuda(QObject *parent) : QObject(parent) {}

TQInfoAyuda::~TQInfoAyuda()
{
    for (const Entry &e : m_entries)
        if (e.label)
            e.label->removeEventFilter(this);
}

// Returns the label's entry, or adds an unarmed one. The event filter is installed only on adding,
// so repeated set-up of one label keeps a single entry.
TQInfoAyuda::Entry &TQInfoAyuda::entryFor(QWidget *label)
{
    for (Entry &e : m_entries)
        if (e.label == label)
            return e;
    m_entries.push_back({label, {}, {}, nullptr, false, {}});
    label->installEventFilter(this);
    return m_entries.back();
}

const TQInfoAyuda::Entry *TQInfoAyuda::findEntry(const QObject *label) const
{
    // The null test keeps a null argument from matching an entry whose label is null.
    for (const Entry &e : m_entries)
        if (e.label && e.label == label)
            return &e;
    return nullptr;
}

void TQInfoAyuda::CrearLlavesInformacion(const QString &keys, const QString &fields, QWidget *label,
                                         db::DataSet *dataSet)
{
    if (!label)
        return;
    Entry &e = entryFor(label);
    // Keys and fields pair up by position, and empty parts hold no place: A;;B gives A and B at
    // positions 0 and 1.
    e.keys = keys.split(u';', Qt::SkipEmptyParts);
    e.fields = fields.split(u';', Qt::SkipEmptyParts);
    e.dataSet = dataSet;
}

void TQInfoAyuda::AsignarEventosMouseDown(const QList<QWidget *> &labels, const QVariantList &paths)
{
    for (int i = 0; i < labels.size(); ++i) {
        if (!labels[i])
            continue;
        Entry &e = entryFor(labels[i]);
        // A label without a path of its own is disarmed, even if an earlier call armed it: with
        // three labels and two paths the third does not respond. Labels outside the list keep
        // their state.
        e.armed = i < paths.size();
        e.path = e.armed ? paths[i].toString() : QString();
    }
}

bool TQInfoAyuda::isArmed(const QWidget *label) const
{
    const Entry *e = findEntry(label);
    return e && e->armed;
}

QString TQInfoAyuda::informacion(const QWidget *label) const
{
    const Entry *e = findEntry(label);
    if (!e)
        return {};
    QStringList lines{controls::texts::programLine(e->path)};
    // The label's own dataset goes before the shared one.
    db::DataSet *ds = e->dataSet ? e->dataSet : m_dataSet;
    const bool hasRow = ds && ds->isActive() && !ds->isEmpty();
    for (int i = 0; i < e->keys.size(); ++i) {
        QString value;
        // Without a current row, or for a key beyond the last field, the line still appears with
        // an empty value.
        if (hasRow && i < e->fields.size())
            value = ds->fieldByName(e->fields[i].trimmed()).displayText();
        lines << e->keys[i].trimmed() + QStringLiteral(" = ") + value;
    }
    return lines.join(u'\n');
}

bool TQInfoAyuda::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const Entry *e = findEntry(watched);
        if (e && e->armed) {
            const QWidget *label = e->label;
            // The text is built on each press, so it shows the row current at that time.
            ui::guarded([this, label] { ui::dialogs().information(informacion(label)); });
        }
    }
    // The press is passed on and not consumed, so the label still handles it.
    return QObject::eventFilter(watched, event);
}
