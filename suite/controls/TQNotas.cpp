/*
 * Reads, edits and saves one note per company, form and row key. A click runs abrirNotas, which
 * loads the text with leerNota, shows it in QNotasDialogo and passes changed text to guardarNota.
 * Reading and saving each open a short-lived client dataset through openNotes, so no notes dataset
 * stays open between them. Server, Forma, Campo and the bound dataset must be set before the first
 * click, since they are read at that moment.
 */
#include "suite/controls/TQNotas.h"
#include "platform/core/Error.h"
#include "platform/db/ClientDataSet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Texts.h"
#include "suite/controls/Texts.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
const QString kNotesProvider = QStringLiteral("DtsPNotas");
const QString kNotesCommand =
    QStringLiteral("SELECT COD_EMPR, FOR_NOTA, LLA_NOTA, TEX_NOTA, ACT_USUA, ACT_HORA FROM GN_NOTAS "
                   "WHERE COD_EMPR = :EMPRESA AND FOR_NOTA = :FORMA AND LLA_NOTA = :LLAVE");
} // namespace

TQNotas::TQNotas(QWidget *parent) : QToolButton(parent)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QToolButton::clicked, this, [this] { ui::guarded([this] { abrirNotas(); }); });
}

TQNotas::~TQNotas() = default;

// An explicitly set server wins. The cast yields null for a missing dataset as well as for one of
// another kind, so both cases return null, which openNotes turns into an error.
db::RemoteServer *TQNotas::remoteServer() const
{
    if (m_server)
        return m_server;
    const auto *client = dynamic_cast<const db::ClientDataSet *>(m_dataSet);
    return client ? client->remoteServer() : nullptr;
}

QString TQNotas::llave() const
{
    if (!m_dataSet)
        throw core::Error(controls::texts::noDataSetBound(objectName()));
    // Checked before the field is read, because a closed or empty dataset has no current row to
    // take a key from.
    if (!m_dataSet->isActive() || m_dataSet->isEmpty())
        throw core::Error(controls::texts::noRecordForNotes());
    return m_dataSet->fieldByName(Campo).displayText();
}

void TQNotas::openNotes(db::ClientDataSet &notes) const
{
    db::RemoteServer *server = remoteServer();
    if (!server)
        throw core::Error(controls::texts::noRemoteServer(objectName()));
    notes.setName(QStringLiteral("CdsNotas"));
    notes.setProviderName(kNotesProvider);
    notes.setRemoteServer(server);
    notes.setCommandText(kNotesCommand);
    notes.paramByName(QStringLiteral("EMPRESA")).setAsInteger(ui::application().tag());
    notes.paramByName(QStringLiteral("FORMA")).setAsString(Forma);
    // llave raises when there is no usable row, so the query is not opened with an incomplete key.
    notes.paramByName(QStringLiteral("LLAVE")).setAsString(llave());
    notes.open();
    // Marks the same three columns that the WHERE clause filters on, before guardarNota edits or
    // applies anything.
    for (const char *key : {"COD_EMPR", "FOR_NOTA", "LLA_NOTA"})
        notes.fieldByName(QString::fromLatin1(key)).setProviderKey(true);
}

QString TQNotas::leerNota() const
{
    db::ClientDataSet notes;
    openNotes(notes);
    return notes.isEmpty() ? QString() : notes.fieldByName(QStringLiteral("TEX_NOTA")).asString();
}

// Queries again instead of reusing what leerNota saw, so the choice between append and edit rests
// on the rows present at save time. Empty text is stored like any other; it does not delete the
// row.
void TQNotas::guardarNota(const QString &text) const
{
    db::ClientDataSet notes;
    openNotes(notes);
    if (notes.isEmpty()) {
        notes.append();
        // A new row needs the same three key values the query used, or the next leerNota would not
        // find it. An existing row already holds them.
        notes.fieldByName(QStringLiteral("COD_EMPR")).setAsInteger(ui::application().tag());
        notes.fieldByName(QStringLiteral("FOR_NOTA")).setAsString(Forma);
        notes.fieldByName(QStringLiteral("LLA_NOTA")).setAsString(llave());
    } else {
        notes.edit();
    }
    notes.fieldByName(QStringLiteral("TEX_NOTA")).setAsString(text);
    notes.fieldByName(QStringLiteral("ACT_USUA")).setAsString(Usuario);
    notes.fieldByName(QStringLiteral("ACT_HORA")).setAsDateTime(QDateTime::currentDateTime());
    notes.post();
    // Must come after post, which completes the row's edit; the update is then sent through the
    // provider.
    notes.applyUpdates();
}

void TQNotas::abrirNotas()
{
    const QString before = leerNota();
    QNotasDialogo dialog(TituloForma, before, window());
    // Comparing with the text as loaded means that OK without a change writes nothing and leaves
    // the user and time stamps alone.
    if (ui::dialogs().execModal(dialog) != QDialog::Accepted || dialog.texto() == before)
        return;
    guardarNota(dialog.texto());
}

QNotasDialogo::QNotasDialogo(const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent), m_text(new QPlainTextEdit(text))
{
    setObjectName(QStringLiteral("QNotasDialogo"));
    setWindowTitle(title);
    m_text->setObjectName(QStringLiteral("TexNota"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ui::texts::nameStandardButtons(*buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    // The editor was created without a parent; adding it to this layout makes it a child of the
    // dialog, which then deletes it.
    layout->addWidget(m_text);
    layout->addWidget(buttons);
}

QString QNotasDialogo::texto() const
{
    return m_text->toPlainText();
}

void QNotasDialogo::setTexto(const QString &text)
{
    m_text->setPlainText(text);
}
