#include "suite/server/DistributionRules.h"
#include "suite/server/Texts.h"
#include "platform/db/Value.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace server {

namespace {

constexpr double kShareCeiling = 100.001;

const QString kShareAbove = texts::shareAbove();
const QString kShareNull = texts::shareNull();
const QString kNotAShare = texts::notAShare();

qsizetype columnIndex(const db::Delta &delta, const char *name)
{
    for (size_t c = 0; c < delta.columns.size(); ++c)
        if (delta.columns[c].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return static_cast<qsizetype>(c);
    throw core::ServerError(texts::distributionLacksColumn(QLatin1String(name)));
}

bool isNullValue(const QVariant &value) { return !value.isValid() || value.isNull(); }

// Null reads as 0, as the desktop reads an empty field.
qint64 integerOf(const QVariant &value) { return isNullValue(value) ? 0 : db::valueToInteger(value); }
double floatOf(const QVariant &value) { return isNullValue(value) ? 0.0 : db::valueToFloat(value); }
QString textOf(const QVariant &value) { return isNullValue(value) ? QString() : db::valueToText(value); }

struct ShareColumns {
    qsizetype company, person, contract, type, share, runningNumber;

    explicit ShareColumns(const db::Delta &delta)
        : company(columnIndex(delta, "COD_EMPR")), person(columnIndex(delta, "COD_EMPL")),
          contract(columnIndex(delta, "NRO_CONT")), type(columnIndex(delta, "TIP_TERC")),
          share(columnIndex(delta, "DIS_PORC")), runningNumber(columnIndex(delta, "RMT_DISE"))
    {
    }
};

// A share as sent: a number, or text that reads as one; nothing otherwise.
std::optional<double> numberOf(const QVariant &value)
{
    try {
        return db::valueToFloat(value);
    } catch (const core::ConversionError &) {
        return std::nullopt;
    }
}

// The same sum the desktop works out before it saves, now with every committed row in sight.
double totalOf(Backend &backend, const ShareColumns &at, const db::Row &row)
{
    const bool employee = textOf(row[at.type]).trimmed() == QLatin1String("E");
    QString sql = QStringLiteral("SELECT SUM(DIS_PORC) FROM NM_DIZEM WHERE COD_EMPR = %1 AND COD_EMPL = %2")
                      .arg(backend.placeholder(1), backend.placeholder(2));
    std::vector<QVariant> values{integerOf(row[at.company]), floatOf(row[at.person])};
    if (employee) {
        sql += QStringLiteral(" AND NRO_CONT = %1").arg(backend.placeholder(3));
        values.emplace_back(textOf(row[at.contract]));
    }
    // Only rows of the same kind: a person may be an employee and a third party at once. Any
    // type but "E" is a third party's, a row without one included.
    sql += employee ? QStringLiteral(" AND TIP_TERC = 'E'") : QStringLiteral(" AND (TIP_TERC <> 'E' OR TIP_TERC IS NULL)");
    sql += QStringLiteral(" AND RMT_DISE <> %1").arg(backend.placeholder(static_cast<int>(values.size()) + 1));
    values.emplace_back(integerOf(row[at.runningNumber]));

    const db::RowSet others = backend.query(sql, values);
    const double sumOfOthers = others.rows.empty() || others.rows.front().empty() ? 0.0 : floatOf(others.rows.front()[0]);
    return floatOf(row[at.share]) + sumOfOthers;
}

// The rows whose totals are one: of a company, person, contract and type (text without its
// trailing blanks, as CHAR compares it).
struct SameTotal {
    qint64 company;
    double person;
    QString contract, type;
    bool operator==(const SameTotal &other) const = default;
};

size_t qHash(const SameTotal &key, size_t seed = 0)
{
    return qHashMulti(seed, key.company, key.person, key.contract, key.type);
}

QString withoutTrailingBlanks(QString text)
{
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// True when the key was not there yet.
bool insertOnce(QSet<SameTotal> &set, const SameTotal &key)
{
    const qsizetype before = set.size();
    set.insert(key);
    return set.size() != before;
}

} // namespace

void checkShareValues(const db::Delta &delta)
{
    const qsizetype share = columnIndex(delta, "DIS_PORC");
    for (const db::Change &change : delta.changes) {
        if (change.kind == db::ChangeKind::Delete)
            continue;
        const QVariant &value = change.current[share];
        if (isNullValue(value))
            throw RuleRefusal(kShareNull);
        // NaN passes every comparison of the sum rule, and an infinity or a negative share
        // leaves no total that means anything.
        const std::optional<double> number = numberOf(value);
        if (!number || !std::isfinite(*number) || *number < 0)
            throw RuleRefusal(kNotAShare);
    }
}

void checkDistributionShares(Backend &backend, const db::Delta &delta)
{
    const ShareColumns at(delta);
    // Once all are stored, the rows of one company, person, contract and type, each with its
    // running number, have one total between them: an import's thousands of rows are summed
    // once per contract.
    QSet<SameTotal> summed;
    for (const db::Change &change : delta.changes) {
        if (change.kind == db::ChangeKind::Delete)
            continue;
        const db::Row &row = change.current;
        if (!isNullValue(row[at.runningNumber])
            && !insertOnce(summed, {integerOf(row[at.company]), floatOf(row[at.person]) + 0.0,
                                    withoutTrailingBlanks(textOf(row[at.contract])),
                                    withoutTrailingBlanks(textOf(row[at.type]))}))
            continue;
        const double total = totalOf(backend, at, change.current);
        if (!std::isfinite(total) || total > kShareCeiling)
            throw RuleRefusal(kShareAbove);
    }
}

RunningNumbers::RunningNumbers(Backend &backend, const db::Delta &delta)
    : m_backend(backend), m_company(columnIndex(delta, "COD_EMPR")), m_runningNumber(columnIndex(delta, "RMT_DISE"))
{
}

void RunningNumbers::give(db::Row &inserted)
{
    const qint64 companyCode = integerOf(inserted[m_company]);
    auto next = std::find_if(m_next.begin(), m_next.end(), [companyCode](const auto &n) { return n.first == companyCode; });
    if (next == m_next.end()) {
        const db::RowSet highest = m_backend.query(
            QStringLiteral("SELECT MAX(RMT_DISE) FROM NM_DIZEM WHERE COD_EMPR = %1").arg(m_backend.placeholder(1)),
            {companyCode});
        m_next.emplace_back(companyCode,
                            (highest.rows.empty() || highest.rows.front().empty() ? 0 : integerOf(highest.rows.front()[0]))
                                + 1);
        next = m_next.end() - 1;
    }
    if (next->second > std::numeric_limits<qint32>::max())
        throw RuleRefusal(texts::noRunningNumbersLeft(companyCode));
    inserted[m_runningNumber] = static_cast<qint32>(next->second++);
}

} // namespace server
