/*
 * Pairs a combo box's texts with a separate list of codes matched by position, and forwards Qt's
 * signals to the optional handlers. addItem and clearAll change both lists, while setItems and
 * setCodigos each replace one, so callers using those must keep the positions aligned.
 */
#include "suite/controls/TQsCmbCodigo.h"
#include "platform/ui/Guard.h"

TQsCmbCodigo::TQsCmbCodigo(QWidget *parent) : QComboBox(parent)
{
    connect(this, &QComboBox::activated, this, [this] {
        if (onClick)
            ui::guarded([this] { onClick(); });
    });
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (onChange)
            ui::guarded([this] { onChange(); });
    });
}

TQsCmbCodigo::~TQsCmbCodigo() = default;

QStringList TQsCmbCodigo::items() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        texts << itemText(i);
    return texts;
}

void TQsCmbCodigo::setItems(const QStringList &texts)
{
    clear();
    QComboBox::addItems(texts);
}

void TQsCmbCodigo::addItem(const QString &text, const QString &code)
{
    QComboBox::addItem(text);
    m_codigos << code;
}

void TQsCmbCodigo::clearAll()
{
    clear();
    m_codigos.clear();
}

QString TQsCmbCodigo::codigo() const
{
    const int index = currentIndex();
    // The codes may be fewer than the items: with three items and two codes, index 2 gives an
    // empty string.
    return index >= 0 && index < m_codigos.size() ? m_codigos[index] : QString();
}
