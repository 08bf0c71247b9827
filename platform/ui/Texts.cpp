/*
 * Supplies the Spanish captions for standard buttons and puts them where they are needed. One
 * switch holds the captions; the map builder and the button box helper both go through it and
 * treat an empty text as "leave this button alone".
 */
#include "platform/ui/Texts.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace ui::texts {

QString buttonText(QMessageBox::StandardButton button)
{
    switch (button) {
    case QMessageBox::Ok: return QStringLiteral("Aceptar");
    case QMessageBox::Cancel: return QStringLiteral("Cancelar");
    case QMessageBox::Yes: return QStringLiteral(u"Sí");
    case QMessageBox::No: return QStringLiteral("No");
    case QMessageBox::YesToAll: return QStringLiteral(u"Sí a todo");
    case QMessageBox::NoToAll: return QStringLiteral("No a todo");
    case QMessageBox::Save: return QStringLiteral("Guardar");
    case QMessageBox::SaveAll: return QStringLiteral("Guardar todo");
    case QMessageBox::Discard: return QStringLiteral("Descartar");
    case QMessageBox::Close: return QStringLiteral("Cerrar");
    case QMessageBox::Open: return QStringLiteral("Abrir");
    case QMessageBox::Apply: return QStringLiteral("Aplicar");
    case QMessageBox::Reset: return QStringLiteral("Restablecer");
    case QMessageBox::RestoreDefaults: return QStringLiteral("Restaurar valores predeterminados");
    case QMessageBox::Help: return QStringLiteral("Ayuda");
    case QMessageBox::Abort: return QStringLiteral("Anular");
    case QMessageBox::Retry: return QStringLiteral("Reintentar");
    case QMessageBox::Ignore: return QStringLiteral("Ignorar");
    default: return {};
    }
}

QMap<QMessageBox::StandardButton, QString> buttonTexts(QMessageBox::StandardButtons buttons,
                                                       const QMap<QMessageBox::StandardButton, QString> &given)
{
    // Starting from the given texts lets them win, and entries for buttons outside the set are
    // kept too. With Ok and Cancel in the set and "Imprimir" given for Ok, the result is
    // "Imprimir" for Ok and "Cancelar" for Cancel.
    QMap<QMessageBox::StandardButton, QString> texts = given;
    // Each standard button is a single bit, so doubling the value from the first to the last
    // visits every possible flag.
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1) {
        const auto button = static_cast<QMessageBox::StandardButton>(bit);
        if (buttons.testFlag(button) && !texts.contains(button) && !buttonText(button).isEmpty())
            texts.insert(button, buttonText(button));
    }
    return texts;
}

void nameStandardButtons(QDialogButtonBox &box)
{
    for (QAbstractButton *button : box.buttons()) {
        // A button added with its own caption has the code NoButton, for which buttonText is
        // empty, so its caption survives.
        const auto code = static_cast<QMessageBox::StandardButton>(box.standardButton(button));
        const QString text = buttonText(code);
        if (!text.isEmpty())
            button->setText(text);
    }
}

QString unknownError()
{
    return QStringLiteral("Error desconocido");
}

} // namespace ui::texts
