#pragma once
// The nodes of the accounting tree as the save checks a row against them: the data module's
// three node lists (store/NodeLists.h), loaded for its accounting company when closed, then
// indexed once for a whole file: pairs of consecutive and code (the code without trailing
// blanks, letter case counting, as the lists' locate compares) and the name of a code (that of
// its first node, as the derived-name lookup takes the first row).
// Threading: the user-interface thread while loading; then plain values.
#include "exchange/Export.h"

#include <QHash>
#include <QString>

class TDtmNmDiZem;

namespace exchange {

enum class TreeKind { Branch, Project, Area };

class EXCHANGE_EXPORT TreeNodes {
public:
    explicit TreeNodes(TDtmNmDiZem &module);

    bool hasPair(TreeKind kind, qint64 consecutive, const QString &code) const;
    // Empty when no node has the code.
    QString nameOf(TreeKind kind, const QString &code) const;

private:
    struct Kind {
        QMultiHash<qint64, QString> codes; // of each consecutive: a file's many checks hash no text
        QHash<QString, QString> names;
    };
    Kind m_kinds[3];
};

} // namespace exchange
